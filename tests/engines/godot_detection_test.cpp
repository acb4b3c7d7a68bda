#include "engines/godot_detection.hpp"

#include <gtest/gtest.h>

#include "engine_record_printer.hpp"
#include "fixture_files.hpp"

namespace tovren::engines {
namespace {

using testing::ScopedCurrentFolder;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::write_file;
using testing::write_program;
namespace fs = std::filesystem;

TEST(GodotLabels, FollowTheNameThenTheParentFolder) {
  struct Case {
    std::string path;  // below the temporary folder
    std::optional<std::string> version;
    std::string label;
  };
  const Case cases[] = {
      {"Godot_v4.2.1-stable_win64/Godot_v4.2.1-stable_win64.exe", {}, "Godot 4.2.1"},
      {"Godot_v4.3-stable_mono_win64/Godot_v4.3-stable_mono_win64.exe", {}, "Godot 4.3"},
      {"engines/Godot_v4.4-beta1_linux.x86_64", {}, "Godot 4.4"},
      {"4.3.0/godot.exe", {}, "Godot 4.3.0"},
      {"4.10.1/godot.exe", {}, "4.10.1"},
      {"Tools/Godot/godot.exe", {}, "Godot"},
      {"x/godot_vulkan_v4.2.exe", {}, "x"},  // only the first "_v" is tried
      {"v/Godot_V3.5-stable", {}, "Godot 3.5"},
      {"given/Godot_v4.2.exe", "Godot (configured)", "Godot (configured)"},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    write_file(temp / c.path);
    std::set<std::string> seen;
    std::vector<EngineRecord> records;
    add_godot_candidate(seen, records, temp / c.path, c.version);
    ASSERT_EQ(records.size(), 1u) << c.path;
    EXPECT_EQ(records[0], (EngineRecord{"godot", c.label, (temp / c.path).string(), (temp / c.path).parent_path().string()}))
        << c.path;
  }
}

TEST(GodotLabels, AFileWithoutAParentFolderIsLabelledByItsName) {
  TempFolder temp;
  write_file(temp / "godot.exe");
  ScopedCurrentFolder here(temp.path());
  std::set<std::string> seen;
  std::vector<EngineRecord> records;
  add_godot_candidate(seen, records, "godot.exe", std::nullopt);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (EngineRecord{"godot", "godot.exe", "godot.exe", ""}));
}

TEST(GodotCandidates, AreRecordedOnlyWhenTheyAreFiles) {
  TempFolder temp;
  testing::make_folder(temp / "4.2.0");
  std::set<std::string> seen;
  std::vector<EngineRecord> records;
  add_godot_candidate(seen, records, temp / "4.2.0", std::nullopt);
  add_godot_candidate(seen, records, temp / "missing", std::nullopt);
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(seen.empty());
}

TEST(VersionHelpers, TakeDigitsAndDots) {
  EXPECT_EQ(leading_version_chars("4.2.1-stable"), "4.2.1");
  EXPECT_EQ(leading_version_chars("ulkan_v4.2"), "");
  EXPECT_EQ(ascii_digits_only("v4.x1-2"), "412");
  EXPECT_EQ(ascii_digits_only("Godot"), "");
}

// A search with the fixed folders below a temporary root and a PATH that holds only `bin`.
class GodotSearch : public ::testing::Test {
 protected:
  TempFolder temp;
  platform::FixedLocations locations = platform::FixedLocations::under(temp.path());
  ScopedEnv path{"PATH", (temp / "bin").string()};

  std::vector<EngineRecord> find(std::optional<std::string> configured = std::nullopt) {
    return find_godot_executables(std::move(configured), locations);
  }
  std::vector<std::string> found_paths(std::optional<std::string> configured = std::nullopt) {
    std::vector<std::string> paths;
    for (const EngineRecord& r : find(std::move(configured))) paths.push_back(r.executable_path);
    return paths;
  }
};

TEST_F(GodotSearch, NothingInstalledGivesAnEmptyList) { EXPECT_TRUE(find().empty()); }

TEST_F(GodotSearch, AConfiguredFileIsTakenWhateverItsName) {
  write_file(temp / "tools/my-editor");
  EXPECT_EQ(found_paths((temp / "tools/my-editor").string()), (std::vector<std::string>{(temp / "tools/my-editor").string()}));
  EXPECT_TRUE(found_paths("").empty());
  EXPECT_TRUE(found_paths((temp / "tools/none").string()).empty());
}

TEST_F(GodotSearch, AConfiguredFolderOffersItsGodotPrograms) {
  const fs::path folder = temp / "engines";
  write_program(folder / "Godot_v4.2-stable_linux.x86_64", "");
  write_program(folder / "Godot_v4.2-stable_linux_console.x86_64", "");
  write_file(folder / "Godot.EXE");  // not a program
  write_program(folder / "editor", "");  // no godot in the name
  testing::make_folder(folder / "godot-sub");
  EXPECT_EQ(found_paths(folder.string()), (std::vector<std::string>{(folder / "Godot_v4.2-stable_linux.x86_64").string()}));
}

TEST_F(GodotSearch, DataFoldersWhoseNameBeginsWithGodotAreSearched) {
  const fs::path data = locations.data_root;
  write_program(data / "godot-4.2/Godot_v4.2", "");
  write_program(data / "godot-4.2/Godot_v4.2_console", "");
  write_program(data / "GodotEngines/godot.bin", "");
  write_file(data / "GodotEngines/godot.txt");
  write_program(data / "mygodot/godot", "");
  write_program(data / "godot-file", "");
  auto paths = found_paths();
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{(data / "GodotEngines/godot.bin").string(), (data / "godot-4.2/Godot_v4.2").string()}));
}

TEST_F(GodotSearch, InstallFoldersTakeEveryProgramOutsideConsoleFolders) {
  write_program(locations.godot_install_dirs[0] / "editor", "");
  write_file(locations.godot_install_dirs[0] / "readme.txt");
  locations.godot_install_dirs.push_back(temp / "ConsoleBuilds");
  write_program(temp / "ConsoleBuilds/godot", "");
  EXPECT_EQ(found_paths(), (std::vector<std::string>{(locations.godot_install_dirs[0] / "editor").string()}));
}

TEST_F(GodotSearch, TheSameFileFromTwoSourcesIsListedOnceFromTheFirst) {
  const fs::path editor = locations.godot_install_dirs[0] / "Godot_v4.1";
  write_program(editor, "");
  const auto records = find(editor.string());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (EngineRecord{"godot", "Godot 4.1", editor.string(), editor.parent_path().string()}));
}

TEST_F(GodotSearch, AGodotOnThePathIsAskedForItsVersion) {
  write_program(locations.godot_install_dirs[0] / "editor", "");
  write_program(temp / "bin/godot",
                R"([ "$1 $2" = "--headless --version" ] || exit 3
printf '4.3.stable.official.77dcf97d8\n')");
  const auto records = find();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].executable_path, (locations.godot_install_dirs[0] / "editor").string());
  EXPECT_EQ(records[1], (EngineRecord{"godot", "Godot 4.3.stable.official.77dcf97d8", "godot", ""}));
}

TEST_F(GodotSearch, AProbeThatFailsOrPrintsNothing) {
  struct Case {
    std::string script;
    std::vector<EngineRecord> records;
  };
  const Case cases[] = {
      {"echo 4.3; exit 1", {}},
      {"exit 0", {{"godot", "Godot ", "godot", ""}}},
      {"printf '\\t 4.2 \\r\\n'", {{"godot", "Godot 4.2", "godot", ""}}},
  };
  for (const Case& c : cases) {
    write_program(temp / "bin/godot", c.script);
    EXPECT_EQ(find(), c.records) << c.script;
  }
}

TEST(EngineRecordJson, HasTheFourKeysInOrder) {
  const json::Value value = to_json({"godot", "Godot 4.3", "/opt/godot/godot", "/opt/godot"});
  EXPECT_EQ(value, json::object({{"engineType", "godot"},
                                 {"version", "Godot 4.3"},
                                 {"executablePath", "/opt/godot/godot"},
                                 {"rootDir", "/opt/godot"}}));
  const json::Object& members = *value.as_object();
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0].key, "engineType");
  EXPECT_EQ(members[3].key, "rootDir");
}

}  // namespace
}  // namespace tovren::engines
