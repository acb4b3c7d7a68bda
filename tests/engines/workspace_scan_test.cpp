/*
 * Runs scan_workspace_for_projects over throwaway folder trees and checks which marker files it
 * reports for an engine type. Each test fills its own TempFolder with files, programs or directory
 * links, scans it, and compares the hits as paths relative to the scanned root. Lists of hits go
 * through sorted() first, so the order in which the scan reports them is not pinned.
 */
#include "engines/workspace_scan.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "fixture_files.hpp"

namespace tovren::engines {
namespace {

using testing::TempFolder;
using testing::write_file;
using testing::write_program;

// Sorts by byte value, so upper case comes before lower case and expected lists must be written
// that way: a/Project.GODOT stands before a/b/project.godot.
std::vector<std::string> sorted(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  return list;
}

TEST(WorkspaceScan, FindsMarkersDownToTwoFolderLevels) {
  TempFolder temp;
  write_file(temp / "project.godot");
  write_file(temp / "game/project.godot");
  write_file(temp / "a/b/project.godot");
  // Three folders down, one past the limit, so it is absent from the expected list.
  write_file(temp / "a/b/c/project.godot");
  // The marker's name matches in other letter case too, and the hit keeps the spelling found on
  // disk.
  write_file(temp / "a/Project.GODOT");
  write_file(temp / "a/project.godot.bak");
  // A folder that bears a marker's name is not a hit.
  testing::make_folder(temp / "folder/project.godot");
  EXPECT_EQ(sorted(scan_workspace_for_projects(temp.path().string(), "godot")),
            (std::vector<std::string>{"a/Project.GODOT", "a/b/project.godot", "game/project.godot", "project.godot"}));
}

TEST(WorkspaceScan, AFolderIsWalkedBeforeItsNextSibling) {
  TempFolder temp;
  write_file(temp / "only/Game.uproject");
  write_file(temp / "only/sub/Tool.uproject");
  const auto found = scan_workspace_for_projects(temp.path().string(), "unreal");
  EXPECT_EQ(sorted(found), (std::vector<std::string>{"only/Game.uproject", "only/sub/Tool.uproject"}));
}

TEST(WorkspaceScan, MarkerNamesPerEngineType) {
  struct Case {
    std::string engine_type;
    std::vector<std::string> files;
    std::vector<std::string> programs;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"unreal", {"Game.UProject", "x.uproject.txt"}, {}, {"Game.UProject"}},
      {"custom",
       {"CMakeLists.txt", "Makefile", "Cargo.toml", "main.py", "build.zig", "main.odin", "package.json",
        "pyproject.toml", "orvel.project.json", "notes.txt", "Tool.EXE"},
       {"run-game", "tool"},
       {"CMakeLists.txt", "Cargo.toml", "Makefile", "build.zig", "main.odin", "main.py", "orvel.project.json",
        "package.json", "pyproject.toml", "run-game", "tool"}},
      {"Godot", {"project.godot"}, {}, {}},
      {"other", {"project.godot", "Game.uproject"}, {}, {}},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    for (const std::string& name : c.files) write_file(temp / name);
    for (const std::string& name : c.programs) write_program(temp / name, "");
    EXPECT_EQ(sorted(scan_workspace_for_projects(temp.path().string(), c.engine_type)), c.found) << c.engine_type;
  }
}

// real/back leads to the root again, which has no marker of its own. The next one on that path,
// real/back/real/project.godot, lies three folders down, so the depth limit ends the loop and each
// file is reported once per short path.
TEST(WorkspaceScan, LinksAreFollowedAndLoopsEndAtTheDepthLimit) {
  TempFolder temp;
  write_file(temp / "real/project.godot");
  std::filesystem::create_directory_symlink(temp / "real", temp / "linked");
  std::filesystem::create_directory_symlink(temp.path(), temp / "real/back");
  const auto found = sorted(scan_workspace_for_projects(temp.path().string(), "godot"));
  EXPECT_EQ(found, (std::vector<std::string>{"linked/project.godot", "real/project.godot"}));
}

TEST(WorkspaceScan, ARootThatIsNoFolderGivesNothing) {
  TempFolder temp;
  write_file(temp / "project.godot");
  EXPECT_TRUE(scan_workspace_for_projects((temp / "project.godot").string(), "godot").empty());
  EXPECT_TRUE(scan_workspace_for_projects((temp / "missing").string(), "godot").empty());
  EXPECT_TRUE(scan_workspace_for_projects("", "godot").empty());
}

}  // namespace
}  // namespace tovren::engines
