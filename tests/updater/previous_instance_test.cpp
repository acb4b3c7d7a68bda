/*
 * Tests what a launcher does about the one it replaced: it reads that process's id from its
 * arguments, waits for the process to end and deletes the old executable. The reading of the id
 * and the naming of files beside the executable are checked with tables, waiting and deleting with
 * a real child process and real files.
 */
#include "updater/previous_instance.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "packages/test_files.hpp"

namespace tovren::updater {
namespace {

namespace fs = std::filesystem;

// The first --wait-pid decides: 34 wins over a later 56, and a bad value such as x is not made
// good by a valid one after it. Numbers must fit 32 bits, so 4294967296 gives nothing.
TEST(PreviousInstance, WaitPidArgument) {
  struct Case {
    std::vector<std::string> argv;
    std::optional<std::uint32_t> pid;
  };
  const std::vector<Case> cases = {
      {{"launcher", "--wait-pid", "1234"}, 1234},
      {{"launcher", "--wait-pid", "+1234"}, 1234},
      {{"launcher", "--wait-pid", "0"}, 0},
      {{"launcher", "--wait-pid", "4294967295"}, 4294967295u},
      {{"launcher", "--wait-pid", "4294967296"}, std::nullopt},
      {{"launcher", "--wait-pid", "99999999999999999999"}, std::nullopt},
      {{"launcher", "--wait-pid", "-1"}, std::nullopt},
      {{"launcher", "--wait-pid", "12a"}, std::nullopt},
      {{"launcher", "--wait-pid", " 12"}, std::nullopt},
      {{"launcher", "--wait-pid", "+"}, std::nullopt},
      {{"launcher", "--wait-pid", "-"}, std::nullopt},
      {{"launcher", "--wait-pid", ""}, std::nullopt},
      {{"launcher", "--wait-pid"}, std::nullopt},
      {{"launcher", "--WAIT-PID", "12"}, std::nullopt},
      {{"launcher", "--wait-pid=12"}, std::nullopt},
      {{"launcher", "12", "--wait-pid", "34", "--wait-pid", "56"}, 34},
      {{"launcher", "--wait-pid", "x", "--wait-pid", "56"}, std::nullopt},
      {{"--wait-pid", "7"}, 7},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.argv) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    EXPECT_EQ(parse_wait_pid(c.argv), c.pid);
  }
}

TEST(PreviousInstance, SiblingPaths) {
  struct Case {
    fs::path executable;
    std::string extension;
    fs::path sibling;
  };
  // The new extension replaces only what follows the last dot: launcher.v2.bin becomes
  // launcher.v2.new.
  const std::vector<Case> cases = {
      {"/opt/tovren/tovren-launcher", "old", "/opt/tovren/tovren-launcher.old"},
      {"/opt/tovren/tovren-launcher", "new", "/opt/tovren/tovren-launcher.new"},
      {"/apps/Launcher.exe", "old", "/apps/Launcher.old"},
      {"/apps/launcher.v2.bin", "new", "/apps/launcher.v2.new"},
  };
  for (const auto& c : cases) EXPECT_EQ(sibling_path(c.executable, c.extension), c.sibling);
}

TEST(PreviousInstance, WaitsUntilThePreviousProcessEnds) {
  pid_t pid = 0;
  char arg0[] = "sleep";
  char arg1[] = "0.3";
  char* argv[] = {arg0, arg1, nullptr};
  ASSERT_EQ(::posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ), 0);
  // The wait must not reap the child: waitpid() with WNOHANG gives the id only if the child has
  // ended and is still unreaped, and 0 while it runs.
  wait_for_previous_instance({"launcher", "--wait-pid", std::to_string(pid)});
  // The child has ended (it is only left to reap), so the wait did not return early.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), pid);
}

TEST(PreviousInstance, RemovesTheOldExecutable) {
  test::TempDir dir;
  const fs::path old_file = dir.path() / "launcher.old";
  test::write_file(old_file, "old build");
  EXPECT_TRUE(remove_file_with_retries(old_file, 3, std::chrono::milliseconds(1)));
  EXPECT_FALSE(fs::exists(old_file));

  // A path that can never be unlinked is given up on after the last attempt.
  const fs::path stuck = dir.path() / "stuck.old";
  // unlink() refuses a folder even when it is empty, so each attempt fails.
  fs::create_directory(stuck);
  EXPECT_FALSE(remove_file_with_retries(stuck, 3, std::chrono::milliseconds(1)));
  EXPECT_TRUE(fs::exists(stuck));
}

}  // namespace
}  // namespace tovren::updater
