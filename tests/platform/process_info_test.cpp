/*
 * Covers the smaller process helpers: the executable-file check, waiting on a process id, the
 * current process's path and id, and ignoring SIGPIPE. Where a child is needed, a real shell is
 * started, and waitpid, wait or the shell's output confirms the result.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>

#include <gtest/gtest.h>

#include "support/fake_program.hpp"
#include "platform/process.hpp"

namespace tovren::platform {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(IsExecutableFile, RegularFileWithAnExecuteBit) {
  TempDir temp;
  write_file(temp / "all", "", 0755);
  // Execute permission for the owner alone is enough. Links are judged by their target, so one to
  // a folder fails.
  write_file(temp / "owner-only", "", 0100);
  write_file(temp / "plain", "", 0644);
  std::filesystem::create_directories(temp / "folder");
  std::filesystem::create_symlink(temp / "all", temp / "link-to-program");
  std::filesystem::create_symlink(temp / "folder", temp / "link-to-folder");
  const struct {
    const char* name;
    bool expected;
  } cases[] = {
      {"all", true},          {"owner-only", true},      {"plain", false},          {"folder", false},
      {"link-to-program", true}, {"link-to-folder", false}, {"missing", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_executable_file(temp / c.name), c.expected) << c.name;
}

TEST(WaitForProcessExit, WaitsForAnEndOrTheLimit) {
  auto quick = spawn({.program = "/bin/sh", .args = {"-c", "exit 0"}});
  ASSERT_TRUE(quick) << quick.error();
  EXPECT_TRUE(wait_for_process_exit(quick->id(), std::chrono::minutes(1)));
  int status = 0;
  // waitpid can still collect the child here, which shows that the wait did not reap it.
  EXPECT_EQ(::waitpid(quick->pid(), &status, WNOHANG), quick->pid()) << "the process had ended when the wait returned";

  auto slow = spawn({.program = "/bin/sh", .args = {"-c", "sleep 30"}});
  ASSERT_TRUE(slow) << slow.error();
  // True even though the limit ran out: the result does not tell whether the process ended.
  EXPECT_TRUE(wait_for_process_exit(slow->id(), std::chrono::milliseconds(20)));
  EXPECT_EQ(::waitpid(slow->pid(), &status, WNOHANG), 0) << "the limit ended the wait, not the process";
  ::kill(slow->pid(), SIGKILL);
  EXPECT_EQ(slow->wait(), 128 + SIGKILL);
}

TEST(WaitForProcessExit, FalseWhenTheProcessCannotBeOpened) {
  auto ended = spawn({.program = "/bin/sh", .args = {"-c", "exit 0"}});
  ASSERT_TRUE(ended) << ended.error();
  const auto pid = ended->id();
  ASSERT_EQ(ended->wait(), 0);
  // The first id is already reaped. INT_MAX + 1 is 2147483648, which does not fit a signed 32-bit
  // pid.
  for (const std::uint32_t id : {pid, 0u, static_cast<std::uint32_t>(INT_MAX) + 1u, 0xFFFFFFFFu})
    EXPECT_FALSE(wait_for_process_exit(id, std::chrono::milliseconds(10))) << id;
}

TEST(CurrentProcess, ExecutablePathAndId) {
  auto path = current_executable_path();
  ASSERT_TRUE(path) << path.error();
  // Tied to the name of the test binary, so renaming that target breaks this check.
  EXPECT_EQ(path->filename(), "platform_tests");
  EXPECT_TRUE(is_executable_file(*path));

  auto run = run_captured({.program = "/bin/sh", .args = {"-c", "echo $PPID"}});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->stdout_text, std::to_string(current_process_id()) + "\n");
}

TEST(IgnoreSigpipe, WritesToAClosedPipeFailWithEpipe) {
  // Called twice to show that repeating it does no harm. With the default action, the write below
  // would kill the test process.
  ignore_sigpipe();
  ignore_sigpipe();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  errno = 0;
  EXPECT_EQ(::write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(fds[1]);
}

}  // namespace
}  // namespace tovren::platform
