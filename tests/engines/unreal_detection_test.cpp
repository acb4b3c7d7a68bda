/*
 * Checks the search for Unreal engines, which takes registered builds, installed-engine keys, the
 * launcher's JSON list and the launcher's games folder in that order. Engine roots are real
 * folders with a small script at the editor's path, while the registry is an in-memory map, so its
 * cases run on Linux. A test fills these sources first and then calls find(), whose result keeps
 * the order of the sources. Smaller tests check the conversion of registry texts and version names
 * directly.
 */
#include "engines/unreal_detection.hpp"

#include <map>

#include <gtest/gtest.h>

#include "engines/path_rules.hpp"
#include "engine_record_printer.hpp"
#include "fixture_files.hpp"

namespace tovren::engines {
namespace {

using testing::TempFolder;
using testing::write_file;
using testing::write_program;
namespace fs = std::filesystem;

// An in-memory registry: values and subkey names per key.
class FakeRegistry : public RegistryReader {
 public:
  using Key = std::pair<RegistryRoot, std::string>;

  // Keys are compared exactly, whereas the Windows registry ignores case, so the key constants
  // below must be spelled as the search spells them. An unknown key gives an empty list, not an
  // error.
  std::vector<RegistryValue> list_values(RegistryRoot root, std::string_view key) const override {
    auto it = values.find({root, std::string(key)});
    return it == values.end() ? std::vector<RegistryValue>{} : it->second;
  }
  std::vector<std::string> list_subkeys(RegistryRoot root, std::string_view key) const override {
    auto it = subkeys.find({root, std::string(key)});
    return it == subkeys.end() ? std::vector<std::string>{} : it->second;
  }
  // Goes through list_values, so both ways of reading see the same data, and returns the first
  // value with exactly this name.
  std::optional<RegistryValue> read_value(RegistryRoot root, std::string_view key, std::string_view name) const override {
    for (const RegistryValue& value : list_values(root, key)) {
      if (value.name == name) return value;
    }
    return std::nullopt;
  }

  // Adds a machine-wide engine subkey with its "InstalledDirectory".
  void add_installed(std::string_view key, const std::string& version, const std::string& root,
                     RegistryValueKind kind = RegistryValueKind::string) {
    // Both maps need an entry: the parent key lists the version as a subkey, and the value itself
    // is stored under the parent key, a backslash and the version.
    subkeys[{RegistryRoot::local_machine, std::string(key)}].push_back(version);
    values[{RegistryRoot::local_machine, std::string(key) + "\\" + version}].push_back({"InstalledDirectory", kind, root});
  }

  std::map<Key, std::vector<RegistryValue>> values;
  std::map<Key, std::vector<std::string>> subkeys;
};

// Builds are registered below the current user, while the two engine keys are read below the local
// machine. WOW6432Node is where 64-bit Windows keeps the entries of 32-bit programs.
constexpr std::string_view builds_key = "Software\\Epic Games\\Unreal Engine\\Builds";
constexpr std::string_view engines_key = "SOFTWARE\\EpicGames\\Unreal Engine";
constexpr std::string_view wow_engines_key = "SOFTWARE\\WOW6432Node\\EpicGames\\Unreal Engine";

class UnrealSearch : public ::testing::Test {
 protected:
  TempFolder temp;
  platform::FixedLocations locations = platform::FixedLocations::under(temp.path());
  FakeRegistry registry;

  // An engine root holding the editor program.
  std::string engine(const std::string& name) {
    const fs::path root = temp / "engines" / name;
    write_program(unreal_editor_path(root), "");
    return root.string();
  }
  // Written out instead of calling unreal_editor_path, so the expected paths don't come from the
  // code under test.
  std::string editor_of(const std::string& root) { return root + "/Engine/Binaries/Linux/UnrealEditor"; }
  // The value's name becomes the version in the record, and its data is the engine root.
  void register_build(const std::string& name, const std::string& data,
                      RegistryValueKind kind = RegistryValueKind::string) {
    registry.values[{RegistryRoot::current_user, std::string(builds_key)}].push_back({name, kind, data});
  }
  void write_launcher_list(std::string_view text) { write_file(locations.epic_launcher_installed_list, text); }
  std::vector<EngineRecord> find() { return find_unreal_engines(locations, registry); }
};

// The second check uses the registry of the running system, which has no engines to offer on
// Linux.
TEST_F(UnrealSearch, NothingInstalledGivesAnEmptyList) {
  EXPECT_TRUE(find().empty());
  EXPECT_TRUE(find_unreal_engines(locations, *open_system_registry()).empty());
}

TEST_F(UnrealSearch, SourcesAreTakenInOrderAndTheEarliestWinsAVersion) {
  const std::string a = engine("A"), b = engine("B"), c = engine("C"), d = engine("D"), e = engine("E");
  const std::string no_editor = (temp / "engines/empty").string();
  testing::make_folder(no_editor);

  const std::string guid = "{A1B2C3D4-E5F6-A7B8-C9D0-E1F2A3B4C5D6}";
  // Registry strings can include their closing NUL; it has to be removed for the root to equal a.
  register_build(guid, a + std::string(1, '\0'));
  register_build("second", a);  // the same folder again: registered builds are never de-duplicated
  // Data of this kind has no text form, so the build is skipped.
  register_build("number", "", RegistryValueKind::other);
  registry.add_installed(engines_key, "5.3", b);
  registry.add_installed(engines_key, "5.2", no_editor);  // no editor: does not claim 5.2
  registry.add_installed(wow_engines_key, "5.3", c);
  registry.add_installed(wow_engines_key, "second", c);
  // An entry with an empty or missing location, a name without "UE_" or a name that isn't a string
  // is skipped by itself, and the others in the list still count.
  write_launcher_list(R"({"InstallationList": [
      {"AppName": "UE_5.3", "InstallLocation": ")" + c + R"("},
      {"AppName": "UE_5.2", "InstallLocation": ")" + d + R"("},
      {"AppName": "UE_5.4", "InstallLocation": ""},
      {"AppName": "UE_5.5"},
      {"AppName": "ShooterGame", "InstallLocation": ")" + e + R"("},
      {"AppName": 7, "InstallLocation": ")" + e + R"("}
  ]})");
  // UE_5.3 is already taken by an earlier source. ue_5.0 and Launcher lack the prefix in its exact
  // case, which leaves UE_5.1.
  write_program(unreal_editor_path(locations.epic_games_dir / "UE_5.3"), "");
  write_program(unreal_editor_path(locations.epic_games_dir / "UE_5.1"), "");
  write_program(unreal_editor_path(locations.epic_games_dir / "ue_5.0"), "");
  write_program(unreal_editor_path(locations.epic_games_dir / "Launcher"), "");
  const std::string ue51 = (locations.epic_games_dir / "UE_5.1").string();

  EXPECT_EQ(find(), (std::vector<EngineRecord>{
                        {"unreal", guid, editor_of(a), a},
                        {"unreal", "second", editor_of(a), a},
                        {"unreal", "5.3", editor_of(b), b},
                        {"unreal", "5.2", editor_of(d), d},
                        {"unreal", "5.1", editor_of(ue51), ue51},
                    }));
}

// Two closing NULs are removed as well as one, so 5.0 is found at the plain root, while 4.27 has
// no text form and gives no record.
TEST_F(UnrealSearch, RegistryTextsAreConvertedBeforeUse) {
  const std::string root = engine("Multi");
  registry.add_installed(engines_key, "5.0", root + std::string(2, '\0'), RegistryValueKind::expandable_string);
  registry.add_installed(engines_key, "4.27", root, RegistryValueKind::other);
  const auto records = find();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (EngineRecord{"unreal", "5.0", editor_of(root), root}));

  const std::string nul(1, '\0');
  // Each NUL between entries becomes a line break and the closing ones go, so a, NUL, b, NUL, NUL
  // gives two lines.
  EXPECT_EQ(registry_text({"v", RegistryValueKind::multi_string, "a" + nul + "b" + nul + nul}), "a\nb");
  EXPECT_EQ(registry_text({"v", RegistryValueKind::string, "D:/UE" + nul}), "D:/UE");
  EXPECT_EQ(registry_text({"v", RegistryValueKind::other, "5"}), std::nullopt);
}

// The root is recorded as it was registered, with its slash, and the editor path is joined to it
// without a second one.
TEST_F(UnrealSearch, ARootEndingInASeparatorGetsNoSecondOne) {
  const std::string root = engine("Slash") + "/";
  register_build("slash", root);
  const auto records = find();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].executable_path, root + "Engine/Binaries/Linux/UnrealEditor");
  EXPECT_EQ(records[0].root_dir, root);
}

TEST_F(UnrealSearch, LauncherListForms) {
  const std::string root = engine("L");
  const std::string good = R"({"InstallationList":[{"AppName":"UE_5.4","InstallLocation":")" + root + R"("}]})";
  struct Case {
    std::string text;
    bool found;
  };
  // A single stray x after the list or an invalid UTF-8 byte before it loses the good entry too,
  // because the text is accepted or rejected as a whole. Leading byte order marks are skipped,
  // even two of them.
  const Case cases[] = {
      {good, true},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" + good, true},
      {good + "x", false},
      {"\xFF" + good, false},
      {R"({"InstallationList":{"AppName":"UE_5.4"}})", false},
      {R"({"Other":[]})", false},
      {"[]", false},
  };
  for (const Case& c : cases) {
    write_launcher_list(c.text);
    const auto records = find();
    EXPECT_EQ(records.size(), c.found ? 1u : 0u) << c.text;
    if (c.found && !records.empty()) {
      EXPECT_EQ(records[0], (EngineRecord{"unreal", "5.4", editor_of(root), root}));
    }
  }
}

// Text that closes up after a removal is not looked at again: taking "UE_" out of the middle of
// "UUE_E_" leaves a new "UE_", which stays.
TEST(StripUePrefix, RemovesEveryOccurrenceInOnePass) {
  struct Case {
    std::string_view text;
    std::string_view stripped;
  };
  const Case cases[] = {
      {"UE_5.3", "5.3"}, {"UE_5.3_UE_x", "5.3_x"}, {"UUE_E_", "UE_"}, {"ue_5.3", "ue_5.3"}, {"5.3", "5.3"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(strip_ue_prefix(c.text), c.stripped) << c.text;
}

}  // namespace
}  // namespace tovren::engines
