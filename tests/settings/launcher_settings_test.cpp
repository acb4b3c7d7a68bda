/*
 * Checks the launcher's settings record: reading it from JSON with defaults for absent keys,
 * writing it back in one canonical form, and building the default record from environment
 * variables. Reading cases run from text to reader to compact writer and compare the final text or
 * the refusal message. Default cases use a fake environment, so the machine's real variables play
 * no part. Two further tests cover limits of the text parser, namely nesting depth and stray bytes
 * around the value.
 */
#include "settings/launcher_settings.hpp"

#include <gtest/gtest.h>

#include "json/writer.hpp"
#include "settings/store_fixtures.hpp"

namespace tovren::settings {
namespace {

using testing::fake_environment;

// The record read from `text`, written back compactly, or the reader's message.
std::string outcome(std::string_view text) {
  auto parsed = json::parse(text);
  // The prefix keeps parser failures apart from the reader's own refusals, which the tables expect
  // bare.
  if (!parsed) return "parse error: " + parsed.error().text();
  auto settings = read_launcher_settings(*parsed);
  if (!settings) return settings.error().message;
  return json::write_compact(to_json(*settings));
}

// Has no braces and no outer commas, so a case can put further keys before or after these four and
// close the object itself.
const std::string required = R"("p4Port":"p","p4User":"u","defaultInstallDir":"d","theme":"t")";
// Taken from the constant, so the expected texts follow when the default address changes.
const std::string api = std::string(DEFAULT_API_BASE_URL);

// The compact form of a record holding the four required texts and the given middle part.
std::string written(std::string_view unreal, std::string_view ai, std::string_view after = "") {
  // The engine map and the AI settings are inserted as raw JSON. Extra keys go last and must bring
  // their own leading comma.
  return std::string(R"({"p4Port":"p","p4User":"u","defaultInstallDir":"d","godotExecutablePath":null,)") +
         R"("unrealEnginePaths":)" + std::string(unreal) +
         R"(,"kvscExecutablePath":null,"kvscGuiExecutablePath":null,"kvscServerUrl":null,"apiUrl":")" + api +
         R"(","theme":"t","desktopNotificationsEnabled":true,"voiceAudioSettings":null,"aiSettings":)" +
         std::string(ai) + std::string(after) + "}";
}

TEST(LauncherSettings, ReadingRefusesWithTheReaderMessages) {
  struct Case {
    std::string json;
    std::string expected;
  };
  // Four texts are required, and the first missing one in record order is named: without
  // defaultInstallDir and theme both present, the earlier of those absent is reported. The
  // address, the notification switch and the engine map may be left out but refuse an explicit
  // null. A null is fine for the optional paths, yet repeating such a key is refused, even with
  // null both times.
  const std::vector<Case> cases = {
      {"[]", "invalid type: sequence, expected struct LauncherSettings"},
      {"null", "invalid type: null, expected struct LauncherSettings"},
      {R"("x")", "invalid type: string \"x\", expected struct LauncherSettings"},
      {"{}", "missing field `p4Port`"},
      {R"({"p4User":"u","defaultInstallDir":"d"})", "missing field `p4Port`"},
      {R"({"p4Port":"p","p4User":"u","defaultInstallDir":"d"})", "missing field `theme`"},
      {R"({"p4Port":"p","p4User":"u","theme":"t"})", "missing field `defaultInstallDir`"},
      // A wrong type is reported when met, before any missing key.
      {R"({"theme":5})", "invalid type: integer `5`, expected a string"},
      {R"({"p4Port":null})", "invalid type: null, expected a string"},
      {"{" + required + R"(,"apiUrl":null})", "invalid type: null, expected a string"},
      {"{" + required + R"(,"desktopNotificationsEnabled":null})", "invalid type: null, expected a boolean"},
      {"{" + required + R"(,"desktopNotificationsEnabled":"yes"})", "invalid type: string \"yes\", expected a boolean"},
      {"{" + required + R"(,"unrealEnginePaths":null})", "invalid type: null, expected a map"},
      {"{" + required + R"(,"unrealEnginePaths":["x"]})", "invalid type: sequence, expected a map"},
      {"{" + required + R"(,"unrealEnginePaths":{"5.8":5}})", "invalid type: integer `5`, expected a string"},
      {"{" + required + R"(,"kvscServerUrl":true})", "invalid type: boolean `true`, expected a string"},
      {"{" + required + R"(,"godotExecutablePath":null,"godotExecutablePath":null})",
       "duplicate field `godotExecutablePath`"},
      {"{" + required + R"(,"theme":"t2"})", "duplicate field `theme`"},
      {"{" + required + R"(,"aiSettings":{},"aiSettings":{}})", "duplicate field `aiSettings`"},
  };
  // The input goes with the failure message, since many expected texts are alike.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.json), c.expected) << c.json;
}

TEST(LauncherSettings, ReadingFillsDefaultsAndKeepsUnknownKeysInCanonicalForm) {
  struct Case {
    std::string name;
    std::string json;
    std::string expected;
  };
  // Objects are written with sorted keys at every depth, also inside arrays, and a repeated key
  // within the engine map, an opaque value or the unknown keys keeps its later value: two uiScale
  // entries of 115 and 120 leave 120. Only a repeated named field is an error.
  const std::vector<Case> cases = {
      {"only the required keys", "{" + required + "}", written("{}", "null")},
      {"empty texts are kept", R"({"p4Port":"","p4User":"","defaultInstallDir":"","theme":""})",
       R"({"p4Port":"","p4User":"","defaultInstallDir":"","godotExecutablePath":null,"unrealEnginePaths":{},)"
       R"("kvscExecutablePath":null,"kvscGuiExecutablePath":null,"kvscServerUrl":null,"apiUrl":")" +
           api + R"(","theme":"","desktopNotificationsEnabled":true,"voiceAudioSettings":null,"aiSettings":null})"},
      {"explicit null opaque values", "{" + required + R"(,"voiceAudioSettings":null,"aiSettings":null})",
       written("{}", "null")},
      {"engine paths sorted, repeated label keeps the later path",
       "{" + required + R"(,"unrealEnginePaths":{"5.8":"/b","5.1":"/a","5.8":"/c"}})",
       written(R"({"5.1":"/a","5.8":"/c"})", "null")},
      {"opaque values come back canonical", "{" + required + R"(,"aiSettings":{"b":1,"a":[{"d":1,"c":2}],"b":3}})",
       written("{}", R"({"a":[{"c":2,"d":1}],"b":3})")},
      {"unknown keys after the named ones, sorted, later value wins, null kept",
       R"({"zeta":null,"uiScale":115,)" + required + R"(,"uiScale":120,"alpha":{"b":1,"a":2}})",
       written("{}", "null", R"(,"alpha":{"a":2,"b":1},"uiScale":120,"zeta":null)")},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.json), c.expected) << c.name;
}

TEST(LauncherSettings, ReadingGivesTypedValues) {
  auto parsed = json::parse("{" + required +
                            R"(,"apiUrl":"https://x/api","desktopNotificationsEnabled":false,)"
                            R"("kvscExecutablePath":"/k","voiceAudioSettings":7})");
  ASSERT_TRUE(parsed);
  auto settings = read_launcher_settings(*parsed);
  ASSERT_TRUE(settings) << settings.error().message;
  EXPECT_EQ(settings->api_url, "https://x/api");
  EXPECT_FALSE(settings->desktop_notifications_enabled);
  EXPECT_EQ(settings->kvsc_executable_path, "/k");
  // The voice settings are kept as an opaque JSON value, so a bare number is accepted without a
  // check of its shape.
  EXPECT_EQ(settings->voice_audio_settings, json::Value(7));
  // An absent optional path stays empty in memory and is not turned into an empty text.
  EXPECT_FALSE(settings->godot_executable_path.has_value());
}

TEST(LauncherSettings, NestingDepthIsLimitedTo127Levels) {
  auto nested = [](int levels) {  // the record itself is the first level
    // For 127 levels this writes 126 nested arrays inside the record, which is the last depth
    // accepted. For 128 it writes 127 arrays, and the parser refuses them.
    return "{" + required + R"(,"aiSettings":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  EXPECT_TRUE(json::read_text(nested(127), read_launcher_settings));
  auto too_deep = json::read_text(nested(128), read_launcher_settings);
  ASSERT_FALSE(too_deep);
  // Only this part of the message is checked; the rest may change freely.
  EXPECT_NE(too_deep.error().find("recursion limit exceeded"), std::string::npos) << too_deep.error();
}

TEST(LauncherSettings, TextThatIsNotOneCleanValueIsRefused) {
  const std::string record = "{" + required + "}";
  // The refused texts are a leading UTF-8 byte order mark, trailing letters, a second record, and
  // a form feed, which JSON does not count as white space.
  for (const std::string& text : {"\xEF\xBB\xBF" + record, record + " x", record + record, record + "\f"}) {
    EXPECT_FALSE(json::read_text(text, read_launcher_settings)) << text;
  }
  // Space, tab, carriage return and line feed are the four white space characters of JSON, and
  // they may stand on both sides.
  EXPECT_TRUE(json::read_text(" \t\r\n" + record + " \t\r\n", read_launcher_settings));
}

TEST(LauncherSettings, AnExtraEntryNamingAFieldIsNotWrittenTwice) {
  LauncherSettings settings = default_launcher_settings(fake_environment({}));
  // Puts a named field's key among the extra ones, which reading never does. Written twice, it
  // would make the reader refuse the text with a duplicate field error.
  settings.extra.emplace("theme", "light");
  settings.extra.emplace("uiScale", 1);
  auto back = read_launcher_settings(to_json(settings));
  ASSERT_TRUE(back) << back.error().message;
  // The field's own value wins over the extra entry.
  EXPECT_EQ(back->theme, "dark");
  // Only uiScale is left among the extra keys.
  EXPECT_EQ(back->extra.size(), 1u);
}

TEST(LauncherSettings, DefaultUserComesFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> variables;
    std::string expected;
  };
  // P4USER is tried first, then USERNAME, then USER. A value that is not valid UTF-8 is skipped: a
  // lone FF byte, the overlong form C0 AF and the encoded surrogate ED A0 80 all fall through to
  // the next variable. An empty P4USER counts as set, so it gives an empty user instead of falling
  // through to unix.
  const std::vector<Case> cases = {
      {{{"P4USER", "p4"}, {"USERNAME", "win"}, {"USER", "unix"}}, "p4"},
      {{{"USERNAME", "win"}, {"USER", "unix"}}, "win"},
      {{{"USER", "unix"}}, "unix"},
      {{}, ""},
      {{{"P4USER", "bad\xFF"}, {"USERNAME", "win"}}, "win"},
      {{{"P4USER", "\xC0\xAF"}, {"USERNAME", "\xED\xA0\x80"}, {"USER", "j\xC3\xBCrgen"}}, "j\xC3\xBCrgen"},
      {{{"P4USER", ""}, {"USER", "unix"}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(default_launcher_settings(fake_environment(c.variables)).p4_user, c.expected);
}

TEST(LauncherSettings, DefaultGamesFolderIsUnderTheDataHome) {
  struct Case {
    std::map<std::string, std::string> variables;
    // Stands in for the home folder known to the system account, which is used when HOME gives
    // nothing.
    std::optional<std::filesystem::path> account_home;
    std::string expected;
  };
  // An absolute XDG_DATA_HOME comes first; a relative one is ignored and HOME is used. An empty
  // HOME counts as unset, unlike an empty user name, so the account's folder follows, and without
  // that the fixed C:/ path. A bad byte in HOME does not discard the path but becomes the
  // replacement character, EF BF BD in UTF-8.
  const std::vector<Case> cases = {
      {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, "/acct", "/data/TovrenGames/Games"},
      {{{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/home/u"}}, std::nullopt, "/home/u/.local/share/TovrenGames/Games"},
      {{{"HOME", ""}}, "/acct", "/acct/.local/share/TovrenGames/Games"},
      {{}, std::nullopt, "C:/TovrenGames/Games"},
      {{{"HOME", "/home/\xFF"}}, std::nullopt, "/home/\xEF\xBF\xBD/.local/share/TovrenGames/Games"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(default_launcher_settings(fake_environment(c.variables, c.account_home)).default_install_dir, c.expected);
}

}  // namespace
}  // namespace tovren::settings
