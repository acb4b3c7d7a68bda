/*
 * Checks how a finished sync is summed up, by passing an exit code, a file count and the collected
 * error lines to final_sync_payload. No process runs, so the choice between success, vague failure
 * and quoted failure is tested alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "p4/p4_sync.hpp"
#include "print_records.hpp"

namespace tovren::p4 {
namespace {

using Lines = std::vector<std::string>;

// Exit code 0 wins whatever the error lines say. Otherwise the run still counts as complete if
// there are error lines and each contains "file(s) up-to-date."; an empty list does not qualify
// and gives the general message. One other line makes it a failure that quotes all lines,
// including the harmless ones.
TEST(P4SyncOutcome, FinalEventForms) {
  struct Case {
    const char* name;
    int exit_code;
    Lines error_lines;
    P4SyncProgressPayload expected;
  };
  const std::vector<Case> cases = {
      {"exit 0", 0, {}, {"a", "Sync complete! (3 files processed)", 3, true, std::nullopt}},
      {"exit 0 with other error lines", 0, {"warning: x"}, {"a", "Sync complete! (3 files processed)", 3, true, std::nullopt}},
      {"exit 1 with only up-to-date lines", 1, {"//a/... - file(s) up-to-date.", "//b/... - file(s) up-to-date."},
       {"a", "Sync complete! (3 files processed)", 3, true, std::nullopt}},
      {"exit 1 with an empty error stream", 1, {},
       {"a", "Sync completed with warnings or errors.", 3, true, "Non-zero exit status during sync"}},
      {"exit 1 with a line that is not up-to-date", 1, {"//a/... - file(s) up-to-date.", "access denied"},
       {"a", "Sync error: //a/... - file(s) up-to-date.\naccess denied", 3, true,
        "//a/... - file(s) up-to-date.\naccess denied"}},
      {"the mark is case-sensitive", 2, {"File(s) up-to-date."},
       {"a", "Sync error: File(s) up-to-date.", 3, true, "File(s) up-to-date."}},
      {"killed by a signal", 137, {"boom"}, {"a", "Sync error: boom", 3, true, "boom"}},
  };
  for (const Case& c : cases) EXPECT_EQ(final_sync_payload("a", c.exit_code, 3, c.error_lines), c.expected) << c.name;
}

}  // namespace
}  // namespace tovren::p4
