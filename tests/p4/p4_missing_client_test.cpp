/*
 * Starts the p4 operations with PATH leading to an empty folder, so that no client can be
 * launched, and compares what each one reports. Calls that return a value or an error go through
 * one table of texts, while the connection check is compared as a whole record because it puts the
 * trouble in its fields.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_p4.hpp"
#include "p4/p4_command.hpp"
#include "p4/p4_queries.hpp"
#include "p4/p4_sync.hpp"
#include "support/recording_app.hpp"
#include "print_records.hpp"

namespace tovren::p4 {
namespace {

// Turns results of different value types into plain text so that they fit one table. An unexpected
// success becomes "<succeeded>", which equals none of the expected messages.
template <typename T>
std::string error_text(const std::expected<T, std::string>& result) {
  return result ? std::string("<succeeded>") : result.error();
}

// With no `p4` on PATH every operation reports the start failure its own way.
TEST(P4MissingClient, EveryOperationSaysSo) {
  fakes::TempFolder empty;
  fakes::PathOverride path(empty.path(), fakes::PathOverride::Keep::nothing_else);
  tovren::testing::RecordingApp events;

  const std::vector<std::pair<std::function<std::string()>, std::string>> cases = {
      {[] {
         auto [installed, text] = check_p4_installed();
         return installed ? std::string("<installed>") : text;
       },
       "program not found"},
      {[] { return error_text(run_p4_login("p", "u", "pw")); }, "Failed to run p4 login: program not found"},
      {[] { return error_text(list_p4_workspaces("p", "u")); }, "Failed to list workspaces: program not found"},
      {[] { return error_text(get_p4_changelists("p", "u", "c", "//d", 1)); },
       "Failed to query changelists: program not found"},
      {[&] { return error_text(run_p4_sync(events, "app", "p", "u", "c", std::nullopt)); },
       "Failed to execute p4 sync: program not found"},
  };
  for (const auto& [run, expected] : cases) EXPECT_EQ(run(), expected);
  EXPECT_EQ(check_p4_connection("p", "u"), (P4ConnectionStatus{false, false, false, std::nullopt,
                                                               "Perforce command line client (p4) is not found in PATH."}));
  // A sync whose process never starts reports through its return value alone, without even a final
  // event.
  EXPECT_TRUE(events.events().empty());
}

}  // namespace
}  // namespace tovren::p4
