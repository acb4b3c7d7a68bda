#include <gtest/gtest.h>

#include "platform/process.hpp"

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

}  // namespace
}  // namespace tovren::platform
