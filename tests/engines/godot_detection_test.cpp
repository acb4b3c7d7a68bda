/*
 * Checks how Godot editors are found and labelled, using real files, shell scripts and symlinks in
 * a temporary folder. The label tests call add_godot_candidate with their own seen set and record
 * list, while the GodotSearch fixture goes through find_godot_executables with the fixed folders
 * moved below the temporary root and PATH replaced. Fake programs are scripts whose output and
 * exit status play the version probe, so a label shows whether the version came from the file
 * name, the program or a folder. Expected lists follow the order of the search, except where a
 * test sorts the result first.
 */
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

// A fake Godot that answers the version probe the way the real one does.
std::string version_answer(std::string_view version, int status = 0) {
  // The guard exits with 3 unless the first two arguments are --headless and --version, so a probe
  // that passes anything else reads as a failure. The version is printed before the exit, so a
  // status of 255 still comes with an answer.
  return "[ \"$1 $2\" = \"--headless --version\" ] || exit 3\necho '" + std::string(version) + "'\nexit " +
         std::to_string(status);
}

// A plain file has no execute bits and can't answer a probe, so its label has to come from its
// name or its folder. A script row can show which source wins when several could give a version.
TEST(GodotLabels, NameGodotAndAVersionWheneverOneIsKnown) {
  struct Case {
    std::string path;  // below the temporary folder
    std::optional<std::string> script;  // a program with this body, else a plain file
    // When set, it becomes the label unchanged: the last row keeps "Godot (configured)" although
    // its file name holds 4.2.
    std::optional<std::string> version;
    std::string label;
  };
  // In godot_vulkan_v4.2.exe the first "_v" begins "_vulkan", so the version is looked for in
  // "ulkan_v4.2.exe", which starts with no digit, and the later "_v4.2" is not reached. For
  // "bin/godot-4.2." the program succeeds with an empty line, so the name is used and its last dot
  // is dropped, giving 4.2.
  const Case cases[] = {
      {"Godot_v4.2.1-stable_win64/Godot_v4.2.1-stable_win64.exe", {}, {}, "Godot 4.2.1"},
      {"Godot_v4.3-stable_mono_win64/Godot_v4.3-stable_mono_win64.exe", {}, {}, "Godot 4.3"},
      {"engines/Godot_v4.4-beta1_linux.x86_64", {}, {}, "Godot 4.4"},
      {"v/Godot_V3.5-stable", {}, {}, "Godot 3.5"},
      {"4.3.0/godot.exe", {}, {}, "Godot 4.3.0"},
      // The name's own version wins over the program's answer.
      {"bin/Godot_v4.1-stable_linux.x86_64", version_answer("9.9"), {}, "Godot 4.1"},
      // A folder such as "bin" or "Tools" tells nothing: the program is asked.
      {"bin/godot3", version_answer("3.2.3.stable.custom_build", 255), {}, "Godot 3.2.3.stable.custom_build"},
      {"Tools/Godot/godot", version_answer("4.3.stable.official"), {}, "Godot 4.3.stable.official"},
      // Without an answer, the version after "godot" in the name, then a version-named folder.
      {"bin/godot4", std::string("exit 1"), {}, "Godot 4"},
      {"bin/godot-4.2.", version_answer(""), {}, "Godot 4.2"},
      {"4.10.1/godot.exe", {}, {}, "Godot 4.10.1"},
      {"engines/godot.linuxbsd.editor.x86_64", std::string("exit 1"), {}, "Godot"},
      {"x/godot_vulkan_v4.2.exe", {}, {}, "Godot"},  // only the first "_v" is tried
      {"Tools/Godot/godot.exe", {}, {}, "Godot"},
      {"given/Godot_v4.2.exe", {}, "Godot (configured)", "Godot (configured)"},
  };
  for (const Case& c : cases) {
    // A fresh folder, seen set and record list for each row keep one row's files and records from
    // affecting the next.
    TempFolder temp;
    if (c.script) write_program(temp / c.path, *c.script);
    else write_file(temp / c.path);
    std::set<std::string> seen;
    std::vector<EngineRecord> records;
    add_godot_candidate(seen, records, temp / c.path, c.version);
    // Stops the test on a wrong count, because records[0] below needs an element.
    ASSERT_EQ(records.size(), 1u) << c.path;
    EXPECT_EQ(records[0], (EngineRecord{"godot", c.label, (temp / c.path).string(), (temp / c.path).parent_path().string()}))
        << c.path;
  }
}

// The bare name is resolved against the current folder, so the test moves there first. Its parent
// path is empty, which makes root_dir empty and leaves no folder name to read a version from.
TEST(GodotLabels, AFileWithoutAParentFolderNamesGodot) {
  TempFolder temp;
  write_file(temp / "godot.exe");
  // Declared after temp, so it is destroyed first and the old current folder is back before the
  // temporary one is removed.
  ScopedCurrentFolder here(temp.path());
  std::set<std::string> seen;
  std::vector<EngineRecord> records;
  add_godot_candidate(seen, records, "godot.exe", std::nullopt);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (EngineRecord{"godot", "Godot", "godot.exe", ""}));
}

// The folder is named like a version on purpose: the name alone must not make it a candidate. A
// rejected path must also stay out of seen, or it would count as already handled without having a
// record.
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

// leading_version_chars stops at the first character that is neither a digit nor a dot, so
// "4.2.1-stable" ends at the hyphen. ascii_digits_only goes through the whole text and drops dots
// as well: "v4.x1-2" keeps 4, 1 and 2 and gives "412".
TEST(VersionHelpers, TakeDigitsAndDots) {
  EXPECT_EQ(leading_version_chars("4.2.1-stable"), "4.2.1");
  EXPECT_EQ(leading_version_chars("ulkan_v4.2"), "");
  EXPECT_EQ(ascii_digits_only("v4.x1-2"), "412");
  EXPECT_EQ(ascii_digits_only("Godot"), "");
}

// A search with the fixed folders below a temporary root and a PATH that holds only `bin`.
class GodotSearch : public ::testing::Test {
 protected:
  // Must stay the first member: locations and path are both built from it. Members are destroyed
  // in reverse, so PATH is restored before the folder goes.
  TempFolder temp;
  platform::FixedLocations locations = platform::FixedLocations::under(temp.path());
  // Keeps a Godot installed on the test machine out of the results. The folder need not exist
  // until a test writes a program into it.
  ScopedEnv path{"PATH", (temp / "bin").string()};

  // Reads locations at the time of the call, so a test can add install folders before searching.
  std::vector<EngineRecord> find(std::optional<std::string> configured = std::nullopt) {
    return find_godot_executables(std::move(configured), locations);
  }
  // Keeps the order of the search and drops labels and root folders, for tests that are only about
  // which files are listed.
  std::vector<std::string> found_paths(std::optional<std::string> configured = std::nullopt) {
    std::vector<std::string> paths;
    for (const EngineRecord& r : find(std::move(configured))) paths.push_back(r.executable_path);
    return paths;
  }
};

TEST_F(GodotSearch, NothingInstalledGivesAnEmptyList) { EXPECT_TRUE(find().empty()); }

// The configured file has neither execute bits nor "godot" in its name and is still listed. An
// empty setting and a path that doesn't exist add nothing and don't make the search fail.
TEST_F(GodotSearch, AConfiguredFileIsTakenWhateverItsName) {
  write_file(temp / "tools/my-editor");
  EXPECT_EQ(found_paths((temp / "tools/my-editor").string()), (std::vector<std::string>{(temp / "tools/my-editor").string()}));
  EXPECT_TRUE(found_paths("").empty());
  EXPECT_TRUE(found_paths((temp / "tools/none").string()).empty());
}

// Unlike a configured file, the contents of a configured folder are filtered. The _console twin is
// executable and well named but is left out, and godot-sub matches by name but is a folder, so one
// of the five entries remains.
TEST_F(GodotSearch, AConfiguredFolderOffersItsGodotPrograms) {
  const fs::path folder = temp / "engines";
  write_program(folder / "Godot_v4.2-stable_linux.x86_64", "");
  write_program(folder / "Godot_v4.2-stable_linux_console.x86_64", "");
  write_file(folder / "Godot.EXE");  // not a program
  write_program(folder / "editor", "");  // no godot in the name
  testing::make_folder(folder / "godot-sub");
  EXPECT_EQ(found_paths(folder.string()), (std::vector<std::string>{(folder / "Godot_v4.2-stable_linux.x86_64").string()}));
}

// Both godot-4.2 and GodotEngines qualify, so the beginning is compared without regard to case,
// while mygodot only contains the word. The program godot-file has the right beginning but lies
// directly in the data folder instead of in a matching subfolder.
TEST_F(GodotSearch, DataFoldersWhoseNameBeginsWithGodotAreSearched) {
  const fs::path data = locations.data_root;
  write_program(data / "godot-4.2/Godot_v4.2", "");
  write_program(data / "godot-4.2/Godot_v4.2_console", "");
  write_program(data / "GodotEngines/godot.bin", "");
  write_file(data / "GodotEngines/godot.txt");
  write_program(data / "mygodot/godot", "");
  write_program(data / "godot-file", "");
  auto paths = found_paths();
  // The order in which a directory lists its entries is not specified, so the paths are sorted
  // before comparing. Byte order puts the capital G of GodotEngines first.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{(data / "GodotEngines/godot.bin").string(), (data / "godot-4.2/Godot_v4.2").string()}));
}

// A program called just "editor" is accepted here, because an install folder needs no "godot" in
// the file name. The godot program in ConsoleBuilds is left out because of its folder's name, not
// its own.
TEST_F(GodotSearch, InstallFoldersTakeEveryProgramButRuntimesAndConsoleFolders) {
  write_program(locations.godot_install_dirs[0] / "editor", "");
  write_file(locations.godot_install_dirs[0] / "readme.txt");
  write_program(locations.godot_install_dirs[0] / "godot-runner", "");
  locations.godot_install_dirs.push_back(temp / "ConsoleBuilds");
  write_program(temp / "ConsoleBuilds/godot", "");
  EXPECT_EQ(found_paths(), (std::vector<std::string>{(locations.godot_install_dirs[0] / "editor").string()}));
}

// The editor is reached as the configured path and again through its install folder. Both would
// give the same record, so the count is what shows that the second was dropped. Its script prints
// nothing, and the label comes from "_v4.1" in the name.
TEST_F(GodotSearch, TheSameFileFromTwoSourcesIsListedOnceFromTheFirst) {
  const fs::path editor = locations.godot_install_dirs[0] / "Godot_v4.1";
  write_program(editor, "");
  const auto records = find(editor.string());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (EngineRecord{"godot", "Godot 4.1", editor.string(), editor.parent_path().string()}));
}

// Install folders come before PATH in the result. A program found through PATH is recorded by its
// bare name with an empty root_dir, and the line break after its answer is trimmed from the label.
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

// A program on PATH is dropped when its probe fails, whereas a candidate file found in a folder is
// kept with a label from its name.
TEST_F(GodotSearch, AProbeThatFailsOrPrintsNothing) {
  struct Case {
    std::string script;
    std::vector<EngineRecord> records;
  };
  // An empty answer with status 0 still counts as success and gives "Godot " with the space at its
  // end. The printf row shows that tabs, spaces and line ends are trimmed on both sides of 4.2.
  const Case cases[] = {
      {"echo 4.3; exit 1", {}},
      {"exit 0", {{"godot", "Godot ", "godot", ""}}},
      {"printf '\\t 4.2 \\r\\n'", {{"godot", "Godot 4.2", "godot", ""}}},
      // Godot 3 ends its version answer with 255; a 255 without a version is a failure.
      {"echo 3.2.3.stable; exit 255", {{"godot", "Godot 3.2.3.stable", "godot", ""}}},
      {"exit 255", {}},
      {"echo 'Error: unknown option'; exit 255", {}},
  };
  for (const Case& c : cases) {
    // Overwrites the same program for each row, so each search must run the probe again.
    write_program(temp / "bin/godot", c.script);
    EXPECT_EQ(find(), c.records) << c.script;
  }
}

// A program that never finishes its answer is no Godot, even one that printed a version first;
// the short limit stands in for the search's own.
TEST_F(GodotSearch, AProbeThatDoesNotEndInTimeGivesNoVersion) {
  struct Case {
    std::string script;
    // The short rows give up after 200 ms, long before the 30 second sleep ends. The last row uses
    // the search's own limit to show that a prompt answer is accepted.
    std::chrono::milliseconds limit;
    std::optional<std::string> version;
  };
  // exec replaces the shell with sleep, so the process that was started is the one that hangs and
  // no child is left holding its output. The full path to sleep is needed because PATH holds only
  // the test's bin folder.
  const Case cases[] = {
      {"exec /bin/sleep 30", std::chrono::milliseconds(200), std::nullopt},
      {"echo 4.2.stable; exec /bin/sleep 30", std::chrono::milliseconds(200), std::nullopt},
      {version_answer("4.2.stable"), godot_version_probe_limit, "4.2.stable"},
  };
  for (const Case& c : cases) {
    write_program(temp / "bin/godot", c.script);
    EXPECT_EQ(probe_godot_version((temp / "bin/godot").string(), c.limit), c.version) << c.script;
  }
}

// Every place a Linux user may have Godot, in one home: what is listed, in the order of the
// search, and with which label.
TEST_F(GodotSearch, FindsEditorsWhereLinuxUsersInstallThem) {
  const fs::path home = temp / "home";
  // Hides the fixture's PATH until the test ends. With .local/bin added, godot4 can be reached
  // both through its folder and through PATH.
  ScopedEnv search_path{"PATH", (temp / "bin").string() + ":" + (home / ".local/bin").string()};
  struct Program {
    fs::path path;
    std::string script;
    // None for a program that must not be listed. godot3-runner and godot3-server answer the probe
    // with a version, so it is their names that keep them out.
    std::optional<EngineRecord> listed;
  };
  const fs::path downloaded = home / "Applications/Godot_v4.3-stable_linux.x86_64";
  const fs::path local = home / ".local/bin/godot4";
  const fs::path user_flatpak = home / ".local/share/flatpak/exports/bin/org.godotengine.Godot";
  const fs::path system_flatpak = temp / "var/lib/flatpak/exports/bin/org.godotengine.Godot";
  const Program programs[] = {
      {temp / "bin/godot3", version_answer("3.2.3.stable.custom_build", 255),
       EngineRecord{"godot", "Godot 3.2.3.stable.custom_build", "godot3", ""}},
      {temp / "bin/godot3-runner", version_answer("3.2.3", 255), {}},
      {temp / "bin/godot3-server", version_answer("3.2.3", 255), {}},
      {downloaded, "exit 1", EngineRecord{"godot", "Godot 4.3", downloaded.string(), downloaded.parent_path().string()}},
      {home / "Applications/Godot_v3.5-stable_linux_headless.64", "exit 1", {}},
      {home / "Applications/Godot_v3.5-stable_linux_server.64", "exit 1", {}},
      {home / "Applications/krita.appimage", version_answer("5.2"), {}},
      // On PATH too, and listed once, from its folder.
      {local, version_answer("4.3.stable.official"),
       EngineRecord{"godot", "Godot 4.3.stable.official", local.string(), local.parent_path().string()}},
      {user_flatpak, version_answer("4.2.2.stable.flathub"),
       EngineRecord{"godot", "Godot 4.2.2.stable.flathub", user_flatpak.string(), user_flatpak.parent_path().string()}},
      {system_flatpak, version_answer("4.1.stable.flathub"),
       EngineRecord{"godot", "Godot 4.1.stable.flathub", system_flatpak.string(), system_flatpak.parent_path().string()}},
      // Godot's own user-data folder holds no editor, whatever the names in it.
      {home / ".local/share/godot/godot", version_answer("4.3"), {}},
      {home / ".local/share/godot/export_templates/Godot_v4.3", version_answer("4.3"), {}},
  };
  for (const Program& p : programs) write_program(p.path, p.script);
  std::vector<EngineRecord> expected;
  // Spells out the search order, which differs from the order of the table: downloads, .local/bin,
  // the user's and then the system's flatpak exports, and PATH last. A row with a record has to be
  // named here to be expected, and a path named here must have a record, because listed is
  // dereferenced unchecked.
  for (const fs::path& order : {downloaded, local, user_flatpak, system_flatpak, temp / "bin/godot3"}) {
    for (const Program& p : programs) {
      if (p.path == order) expected.push_back(*p.listed);
    }
  }
  EXPECT_EQ(find(), expected);
}

// The unpacked folder is entered because of its name, while Applications/tools is not.
// GodotSharp/Tools/godot-helper lies further down than the one level searched, so it is not
// offered as an editor.
TEST_F(GodotSearch, ADownloadUnpackedAsAFolderIsSearchedOneLevel) {
  const fs::path folder = temp / "home/Applications/Godot_v4.3-stable_mono_linux_x86_64";
  write_program(folder / "Godot_v4.3-stable_mono_linux.x86_64", "exit 1");
  write_program(folder / "GodotSharp/Tools/godot-helper", "exit 1");
  write_program(temp / "home/Applications/tools/godot", "exit 1");
  EXPECT_EQ(found_paths(), std::vector<std::string>{(folder / "Godot_v4.3-stable_mono_linux.x86_64").string()});
}

TEST_F(GodotSearch, AConfiguredProgramFolderOffersOnlyItsEditors) {
  const fs::path usr_bin = temp / "usr/bin";
  // PATH leads to the same folder as the setting, so godot3 is found twice. The expected record
  // has the full path and folder, as the configured source gives them, not the bare name PATH
  // would give.
  ScopedEnv search_path{"PATH", usr_bin.string()};
  write_program(usr_bin / "godot3", version_answer("3.2.3", 255));
  write_program(usr_bin / "godot3-runner", version_answer("3.2.3", 255));
  write_program(usr_bin / "godot3-server", version_answer("3.2.3", 255));
  write_program(usr_bin / "ls", "");
  const EngineRecord editor{"godot", "Godot 3.2.3", (usr_bin / "godot3").string(), usr_bin.string()};
  // The folder, or the program itself; godot3 on PATH is the same file and is not listed again.
  EXPECT_EQ(find(usr_bin.string()), std::vector<EngineRecord>{editor});
  EXPECT_EQ(find((usr_bin / "godot3").string()), std::vector<EngineRecord>{editor});
}

// Duplicates are recognised by the file the links lead to: godot and godot3 both resolve to
// engines/godot3, and the name godot is kept. godot4 is a file of its own, so it gets its own
// record.
TEST_F(GodotSearch, NamesOnThePathThatLeadToOneEditorAreListedOnce) {
  write_program(temp / "engines/godot3", version_answer("3.2.3", 255));
  // The links need an existing bin folder, and the program that would create it is written only
  // afterwards.
  fs::create_directories(temp / "bin");
  fs::create_symlink(temp / "engines/godot3", temp / "bin/godot");
  fs::create_symlink(temp / "engines/godot3", temp / "bin/godot3");
  write_program(temp / "bin/godot4", version_answer("4.3"));
  EXPECT_EQ(find(), (std::vector<EngineRecord>{{"godot", "Godot 3.2.3", "godot", ""}, {"godot", "Godot 4.3", "godot4", ""}}));
}

// The JSON keys are in camel case, unlike the members of EngineRecord. The first and last
// positions are checked on the member list itself, so the order is tested as well as the contents.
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
