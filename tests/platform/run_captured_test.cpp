#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>

#include "platform/process.hpp"
#include "support/fake_program.hpp"

namespace tovren::platform {
namespace {

constexpr std::size_t four_mib = 4 * 1024 * 1024;

CapturedRun run_shell(const std::string& script, std::optional<std::string_view> input = std::nullopt) {
  auto run = run_captured({.program = "/bin/sh", .args = {"-c", script}}, input);
  EXPECT_TRUE(run) << run.error();
  return run.value_or(CapturedRun{.exit_code = -1});
}

TEST(RunCaptured, DrainsBothStreamsTogether) {
  // Error output first: a reader that drains standard output to its end before touching
  // standard error would wait forever on a child blocked on a full error pipe.
  const auto run = run_shell("head -c 4194304 /dev/zero | tr '\\0' e >&2; head -c 4194304 /dev/zero | tr '\\0' o; exit 4");
  EXPECT_EQ(run.exit_code, 4);
  EXPECT_EQ(run.stdout_text, std::string(four_mib, 'o'));
  EXPECT_EQ(run.stderr_text, std::string(four_mib, 'e'));
}

TEST(RunCaptured, FeedsStandardInputThenClosesIt) {
  const struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"short text", "password\n"},
      {"empty input", ""},
      // Larger than a pipe holds, so writing and reading must overlap.
      {"two megabytes", std::string(2 * 1024 * 1024, 'x')},
  };
  for (const auto& c : cases) {
    const auto run = run_shell("cat; echo done >&2", c.input);
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(run.stdout_text, c.input) << c.name;
    EXPECT_EQ(run.stderr_text, "done\n") << c.name;
  }
}

TEST(RunCaptured, ChildThatNeverReadsItsInput) {
  const auto run = run_shell("echo bye; exit 7", std::string(four_mib, 'i'));
  EXPECT_EQ(run.exit_code, 7);
  EXPECT_EQ(run.stdout_text, "bye\n");
}

TEST(RunCaptured, WithoutInputTheChildReadsEndOfFile) {
  const auto run = run_shell("cat; echo after");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.stdout_text, "after\n");
}

TEST(RunCaptured, StartFailureIsTheStartText) {
  auto run = run_captured({.program = "/nonexistent/tool"});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), "No such file or directory (os error 2)");
}

// True once the process has ended (a zombie counts), waiting up to ten seconds for it.
bool has_ended(pid_t pid) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  pollfd entry{.fd = fd, .events = POLLIN, .revents = 0};
  const int ready = ::poll(&entry, 1, 10000);
  ::close(fd);
  return ready == 1;
}

// Each hung child writes the pid of a sleeping process of its own group to `pid`; once the run
// has timed out that process must be gone too.
TEST(RunCaptured, AChildStillRunningAtItsTimeLimitIsKilledWithItsGroup) {
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"sleeps", "sleep 30 & echo $! > pid; wait"},
      {"printed and then hung", "echo 4.2; sleep 30 & echo $! > pid; wait"},
      {"closed its streams and hung", "exec >/dev/null 2>&1; sleep 30 & echo $! > pid; wait"},
      {"ended, leaving a child holding its output", "sleep 30 & echo $! > pid"},
  };
  for (const auto& c : cases) {
    testing::TempDir temp;
    auto run = run_captured({.program = "/bin/sh", .args = {"-c", c.script}, .working_dir = temp.path()}, std::nullopt,
                            std::chrono::milliseconds(500));
    EXPECT_EQ(run, std::unexpected(std::string("timed out after 500 ms"))) << c.name;
    pid_t sleeper = 0;
    std::ifstream(temp / "pid") >> sleeper;
    ASSERT_GT(sleeper, 0) << c.name;
    EXPECT_TRUE(has_ended(sleeper)) << c.name;
  }
}

TEST(RunCaptured, AChildEndingWithinItsTimeLimitIsAnsweredAsWithout) {
  auto run = run_captured({.program = "/bin/sh", .args = {"-c", "cat; echo out; echo err >&2; exit 3"}}, "in ",
                          std::chrono::milliseconds(20000));
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit_code, 3);
  EXPECT_EQ(run->stdout_text, "in out\n");
  EXPECT_EQ(run->stderr_text, "err\n");
}

}  // namespace
}  // namespace tovren::platform
