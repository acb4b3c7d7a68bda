/*
 * Pins the JSON text of the p4 records by writing sample values compactly and comparing whole
 * strings. Comparing text also fixes the order of the members, and shows that an absent optional
 * is written as null instead of being left out.
 */
#include "p4/p4_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/writer.hpp"

namespace tovren::p4 {
namespace {

// The raw strings hold the JSON exactly as written: the single backslash in the root path becomes
// two, and the line feed in the description becomes a backslash and an n. The largest 64-bit file
// count must appear as an unsigned number, and a negative changelist keeps its sign.
TEST(P4Records, JsonFormsKeepDeclaredOrderAndNulls) {
  const std::vector<std::pair<json::Value, std::string>> cases = {
      {to_json(P4ConnectionStatus{true, true, false, std::nullopt, "m"}),
       R"({"isInstalled":true,"isReachable":true,"isLoggedIn":false,"serverVersion":null,"message":"m"})"},
      {to_json(P4ConnectionStatus{true, false, true, "P4D/LINUX26X86_64/2023.1", ""}),
       R"({"isInstalled":true,"isReachable":false,"isLoggedIn":true,"serverVersion":"P4D/LINUX26X86_64/2023.1","message":""})"},
      {to_json(P4Workspace{"c", "o", "h", "r", std::nullopt, "d"}),
       R"({"client":"c","owner":"o","host":"h","root":"r","stream":null,"description":"d"})"},
      {to_json(P4Workspace{"c", "", "", "C:\\ws", "//s/main", "two\nlines"}),
       R"({"client":"c","owner":"","host":"","root":"C:\\ws","stream":"//s/main","description":"two\nlines"})"},
      {to_json(P4Changelist{-3, "2024/01/02", "u", "", "d"}),
       R"({"changelist":-3,"date":"2024/01/02","user":"u","client":"","description":"d"})"},
      {to_json(P4SyncProgressPayload{"app", "line", 18446744073709551615ull, false, std::nullopt}),
       R"({"appId":"app","line":"line","filesCompleted":18446744073709551615,"isDone":false,"error":null})"},
      {to_json(P4SyncProgressPayload{"app", "Sync error: x", 2, true, "x"}),
       R"({"appId":"app","line":"Sync error: x","filesCompleted":2,"isDone":true,"error":"x"})"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(json::write_compact(value), text);
}

}  // namespace
}  // namespace tovren::p4
