/*
 * Starts the GUI and the client as fake programs that log how they were run, then compares that
 * log with the folder, process group, streams and arguments a launch should give. Each test builds
 * its search places below a temp root, so the machine's fixed folders play no part. After a
 * successful launch the tests wait with await_runs, because a started program may not have written
 * its log yet. Refused launches are checked by their exact message and by the log file not
 * existing.
 */
#include "kvsc/launches.hpp"

#include <gtest/gtest.h>

#include "fake_kvsc.hpp"

namespace tovren::kvsc {
namespace {

using namespace testing;

// Reads the link of the test's own descriptor, which names the open file, such as /dev/null. A
// child that inherited the stream shows the same name.
std::string own_stream(int fd) {
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
}

enum class Dir { none, existing_folder, missing };

TEST(KvscLaunches, GuiStartsOnAnExistingWorkspace) {
  // A folder that does not exist counts as no folder: the GUI still starts, in the launcher's
  // current folder and without an argument.
  const struct {
    const char* name;
    Dir dir;
    bool gets_workspace;
  } cases[] = {
      {"no dir", Dir::none, false},
      {"existing folder", Dir::existing_folder, true},
      {"missing folder ignored", Dir::missing, false},
  };
  for (const auto& c : cases) {
    TempDir root;
    const KvscSearchPlaces places{.fixed = platform::FixedLocations::under(root.path())};
    const auto gui = write_fake_kvsc(root / "apps/gui", root / "gui.log");
    const auto workspace = root / "workspace";
    std::optional<std::string> dir;
    // For the missing folder the path is passed on below but nothing is created here, which is all
    // that separates the third row from the second.
    if (c.dir == Dir::existing_folder) std::filesystem::create_directories(workspace);
    if (c.dir != Dir::none) dir = workspace.string();

    // The blanks around the path have to be trimmed, since no file has the padded name.
    ASSERT_TRUE(launch_kvsc_gui(dir, " " + gui.string() + " ", places)) << c.name;
    const auto runs = await_runs(root / "gui.log", 1);
    ASSERT_EQ(runs.size(), 1u) << c.name;
    const auto cwd = c.gets_workspace ? workspace : std::filesystem::current_path();
    // The GUI keeps the launcher's own standard streams.
    std::vector<std::string> expected = {"cwd=" + cwd.string(), "group=own",
                                         "stdin=" + own_stream(0) + " stdout=" + own_stream(1)};
    // An accepted workspace reaches the GUI twice, as its working folder and as its argument.
    if (c.gets_workspace) expected.push_back("arg=" + workspace.string());
    EXPECT_EQ(runs[0], expected) << c.name;
  }
}

TEST(KvscLaunches, GuiFailures) {
  TempDir root;
  const KvscSearchPlaces places{.fixed = platform::FixedLocations::under(root.path())};
  write_file(root / "notes.txt", "not a folder");

  auto missing = launch_kvsc_gui(std::nullopt, std::nullopt, places);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "TovrenSourceControl not found. Please verify " + (root / "home/Data/TovrenSourceControl").string() +
                                 " or configure its path in settings.");

  const auto gui = write_fake_kvsc(root / "home/Data/TovrenSourceControl/TovrenSourceControl", root / "gui.log");
  // The path exists, so it is not dropped as a missing folder would be. The start then fails
  // because a file cannot be a working folder (ENOTDIR, 20).
  auto on_a_file = launch_kvsc_gui((root / "notes.txt").string(), std::nullopt, places);
  ASSERT_FALSE(on_a_file);
  EXPECT_EQ(on_a_file.error(), "Failed to start TovrenSourceControl GUI (" + gui.string() + "): Not a directory (os error 20)");
  EXPECT_FALSE(std::filesystem::exists(root / "gui.log"));
}

TEST(KvscLaunches, GodotOpensThroughTheClient) {
  TempDir root;
  const KvscSearchPlaces places{.fixed = platform::FixedLocations::under(root.path())};
  const auto workspace = root / "workspace";
  std::filesystem::create_directories(workspace);
  // The client's own failure is not the launcher's concern.
  const auto cli = write_fake_kvsc(root / "tools/kvsc", root / "runs.log", {.stderr_text = "no project", .exit_code = 4});

  ASSERT_TRUE(launch_godot_via_kvsc(workspace.string(), cli.string(), places));
  const auto runs = await_runs(root / "runs.log", 1);
  ASSERT_EQ(runs.size(), 1u);
  // Unlike the GUI, the client gets /dev/null for input and output, and the workspace arrives only
  // as the working folder.
  EXPECT_EQ(runs[0], (std::vector<std::string>{"cwd=" + workspace.string(), "group=own",
                                               "stdin=/dev/null stdout=/dev/null", "arg=open-godot"}));
}

TEST(KvscLaunches, GodotFailures) {
  TempDir root;
  const KvscSearchPlaces places{.fixed = platform::FixedLocations::under(root.path())};
  // Keeps a kvsc installed on the test machine from being found by name in the row without a
  // client.
  ScopedEnv path("PATH", (root / "bin").string());
  const auto cli = write_fake_kvsc(root / "tools/kvsc", root / "runs.log");
  const struct {
    const char* name;
    std::optional<std::string> cli;
    std::string expected;
  } cases[] = {
      {"missing workspace", cli.string(), "Failed to launch Godot via kvsc: No such file or directory (os error 2)"},
      {"no client", std::nullopt,
       "TovrenSourceControl CLI (kvsc) not found. Please install or specify its path in settings."},
  };
  for (const auto& c : cases) {
    // Both rows pass the missing workspace, so the second also fixes the order: a client that
    // cannot be found is reported before the folder is tried.
    auto launched = launch_godot_via_kvsc((root / "missing").string(), c.cli, places);
    ASSERT_FALSE(launched) << c.name;
    EXPECT_EQ(launched.error(), c.expected) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(root / "runs.log"));
}

}  // namespace
}  // namespace tovren::kvsc
