/*
 * Checks how the per-title local state is read from JSON and written back, for one record and for
 * the map that holds one record per title. Most cases go from text through the parser and the
 * reader to the compact writer, so a single text comparison covers both accepted values and
 * refusal messages. The messages are compared word for word. The last test fixes the indented
 * layout as well.
 */
#include "settings/app_local_state.hpp"

#include <gtest/gtest.h>

#include "json/writer.hpp"

namespace tovren::settings {
namespace {

// Gives one text for each way the reading can end. Parser failures get a prefix, so they cannot be
// mistaken for a refusal by the reader, whose message is returned bare.
std::string outcome(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return "parse error: " + parsed.error().text();
  auto state = read_app_local_state(*parsed);
  if (!state) return state.error().message;
  return json::write_compact(to_json(*state));
}

// The compact form of a record with the given appId and the other twelve fields after
// selectedChannel as null, followed by `after`.
std::string written(std::string_view app_id, std::string_view channel, std::string_view build = "null",
                    std::string_view after = "") {
  // The app id is put between quotes as it is, so it must need no escaping. Channel and build are
  // raw JSON: pass null for no value, or a text with its own quotes. The part in after has to
  // begin with a comma.
  return R"({"appId":")" + std::string(app_id) +
         R"(","selectedWorkspace":null,"localPathOverride":null,"selectedChannel":)" + std::string(channel) +
         R"(,"installedVersion":null,"installedBuildNumber":)" + std::string(build) +
         R"(,"installPath":null,"customLaunchArgs":null,"lastSyncedCl":null,"projectFileOverride":null,)"
         R"("sourceControlOverride":null,"kvscWorkspacePath":null,"selectedGodotPath":null,)"
         R"("customLaunchCommand":null)" +
         std::string(after) + "}";
}

TEST(AppLocalState, ReadingFollowsTheFieldRules) {
  struct Case {
    std::string json;
    // Holds either the rewritten record or the exact refusal message.
    std::string expected;
  };
  // Only appId is required, and an empty text counts as present. A wrong type is reported before a
  // missing key, so a numeric selectedChannel without appId names the type. A repeated known field
  // is refused even when both values are null. Unknown keys are kept, sorted, and written after
  // the named ones, and inside them a repeated key keeps its later value: a becomes 3.
  const std::vector<Case> cases = {
      {"null", "invalid type: null, expected struct AppLocalState"},
      {"[]", "invalid type: sequence, expected struct AppLocalState"},
      {"{}", "missing field `appId`"},
      {R"({"appId":null})", "invalid type: null, expected a string"},
      {R"({"selectedChannel":3})", "invalid type: integer `3`, expected a string"},
      {R"({"appId":"a"})", written("a", "null")},
      {R"({"appId":"","selectedChannel":""})", written("", R"("")")},
      {R"({"appId":"a","customLaunchArgs":"-windowed -log"})",
       R"({"appId":"a","selectedWorkspace":null,"localPathOverride":null,"selectedChannel":null,)"
       R"("installedVersion":null,"installedBuildNumber":null,"installPath":null,)"
       R"("customLaunchArgs":"-windowed -log","lastSyncedCl":null,"projectFileOverride":null,)"
       R"("sourceControlOverride":null,"kvscWorkspacePath":null,"selectedGodotPath":null,"customLaunchCommand":null})"},
      {R"({"appId":"a","customLaunchArgs":["-windowed"]})", "invalid type: sequence, expected a string"},
      {R"({"appId":"a","installedBuildNumber":"12"})", "invalid type: string \"12\", expected i64"},
      {R"({"appId":"a","installedBuildNumber":12.0})", "invalid type: floating point `12.0`, expected i64"},
      {R"({"appId":"a","installedBuildNumber":1e2})", "invalid type: floating point `100.0`, expected i64"},
      {R"({"appId":"a","installedBuildNumber":true})", "invalid type: boolean `true`, expected i64"},
      {R"({"appId":"a","installedBuildNumber":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"appId":"a","lastSyncedCl":-9223372036854775809})",
       "invalid type: floating point `-9.223372036854776e18`, expected i64"},
      {R"({"appId":"a","installedBuildNumber":-9223372036854775808})",
       written("a", "null", "-9223372036854775808")},
      {R"({"appId":"a","installedBuildNumber":9223372036854775807})", written("a", "null", "9223372036854775807")},
      {R"({"appId":"a","installedBuildNumber":null})", written("a", "null")},
      {R"({"appId":"a","selectedChannel":null,"selectedChannel":null})", "duplicate field `selectedChannel`"},
      {R"({"appId":"a","appId":"a"})", "duplicate field `appId`"},
      // Keys are compared exactly: a differently cased key is an unknown one.
      {R"({"appId":"a","AppId":"b"})", written("a", "null", "null", R"(,"AppId":"b")")},
      {R"({"favourite":true,"appId":"a","note":null,"nested":{"b":1,"a":2,"a":3}})",
       written("a", "null", "null", R"(,"favourite":true,"nested":{"a":3,"b":1},"note":null)")},
  };
  // The build numbers sit on the edges of a signed 64-bit integer. 9223372036854775807 passes, and
  // one more is still an integer but an invalid value. One below the minimum no longer fits an
  // integer and is reported as floating point. 12.0 and 1e2 are refused although they are whole
  // numbers.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.json), c.expected) << c.json;
}

TEST(AppLocalState, TheStateMapKeepsTheLaterEntryAndFailsWhole) {
  struct Case {
    std::string json;
    std::string expected;
  };
  // Serves as the expected record in several cases, since map keys and the appId inside are
  // independent: the keys a, b and the empty key all hold t1.
  const std::string t1 = written("t1", "null");
  // Here a repeated title key is allowed and the later entry wins, unlike a repeated field within
  // a record. An earlier entry is still read in full, so a bad one fails the whole map even if a
  // good one with the same key follows. Titles are written in sorted order.
  const std::vector<Case> cases = {
      {"{}", "{}"},
      {R"({"t1":{"appId":"old"},"t1":{"appId":"t1"}})", R"({"t1":)" + t1 + "}"},
      {R"({"b":{"appId":"t1"},"a":{"appId":"t1"}})", R"({"a":)" + t1 + R"(,"b":)" + t1 + "}"},
      {R"({"":{"appId":"t1"}})", R"({"":)" + t1 + "}"},
      {R"({"t1":{"appId":"t1"},"t2":{"appId":"t2","selectedChannel":"a","selectedChannel":"b"}})",
       "duplicate field `selectedChannel`"},
      {R"({"t1":{"appId":"bad","lastSyncedCl":"x"},"t1":{"appId":"t1"}})",
       "invalid type: string \"x\", expected i64"},
      {"[]", "invalid type: sequence, expected a map"},
      {R"({"t1":null})", "invalid type: null, expected struct AppLocalState"},
  };
  for (const auto& c : cases) {
    auto parsed = json::parse(c.json);
    // The inputs are all valid JSON, so a parse failure is a mistake in the table and ends the
    // test.
    ASSERT_TRUE(parsed) << c.json;
    auto states = read_app_states(*parsed);
    EXPECT_EQ(states ? json::write_compact(to_json(*states)) : states.error().message, c.expected) << c.json;
  }
}

TEST(AppLocalState, OneTitleFileIsEighteenLines) {
  // Only two fields are set; the other twelve must still be written, as null.
  AppLocalState state;
  state.app_id = "t1";
  state.selected_channel = "release";
  const std::string text = json::write_pretty(to_json(AppStates{{"t1", state}}));
  // Fourteen field lines, the line that opens the title, its closing brace and the two outer
  // braces make 18. No line break follows the last brace.
  const std::string expected =
      "{\n"
      "  \"t1\": {\n"
      "    \"appId\": \"t1\",\n"
      "    \"selectedWorkspace\": null,\n"
      "    \"localPathOverride\": null,\n"
      "    \"selectedChannel\": \"release\",\n"
      "    \"installedVersion\": null,\n"
      "    \"installedBuildNumber\": null,\n"
      "    \"installPath\": null,\n"
      "    \"customLaunchArgs\": null,\n"
      "    \"lastSyncedCl\": null,\n"
      "    \"projectFileOverride\": null,\n"
      "    \"sourceControlOverride\": null,\n"
      "    \"kvscWorkspacePath\": null,\n"
      "    \"selectedGodotPath\": null,\n"
      "    \"customLaunchCommand\": null\n"
      "  }\n"
      "}";
  EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace tovren::settings
