/*
 * Starts real child processes through spawn and checks what they receive, how failures read, and
 * how they end. Small scripts report their arguments, folder, environment, signal masks or
 * descriptors through a log file or a pipe, and the test compares that with the ProcessSpec it
 * passed. Several tests change state belonging to the whole process, such as PATH, the current
 * folder or the signal mask, and put it back so that later tests are not affected. Tests that only
 * need an exit code go through run_to_end.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <thread>

#include "support/fake_program.hpp"
#include "platform/process.hpp"

namespace tovren::platform {
namespace {

using testing::read_lines;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;
using testing::write_logging_program;
using testing::write_script;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsSupersetOf;

// Gives -1 when the start or the wait fails. The codes expected by its callers are all zero or
// more, so a failure cannot pass for one of them.
ExitCode run_to_end(const ProcessSpec& spec) {
  auto child = spawn(spec);
  EXPECT_TRUE(child) << child.error();
  if (!child) return -1;
  auto code = child->wait();
  EXPECT_TRUE(code) << code.error();
  return code.value_or(-1);
}

TEST(Spawn, PassesArgumentsWorkingFolderAndEnvironment) {
  TempDir temp;
  const auto log = temp / "log";
  // The log prints the variables in the order listed here, and the expected lines below follow it.
  // The lower-case name shows that names differing only in case stay separate.
  const auto program = write_logging_program(temp / "bin/tool", log, {"TOVREN_T_SET", "TOVREN_T_TWICE", "TOVREN_T_KEPT", "TOVREN_T_REPLACED", "tovren_t_replaced"});
  std::filesystem::create_directories(temp / "work");
  ScopedEnv kept("TOVREN_T_KEPT", "from launcher");
  ScopedEnv replaced("TOVREN_T_REPLACED", "old");

  // Characters a shell would expand or split must arrive unchanged.
  const std::vector<std::string> args = {"a b", "", "$HOME", "*", "'q'", "\"dq\"", "semi;colon", "line\nbreak"};
  // The env entries are laid over the inherited environment: TOVREN_T_KEPT still arrives without
  // being listed, TOVREN_T_REPLACED changes from "old" to "new", and of the two entries for
  // TOVREN_T_TWICE the later one wins.
  ProcessSpec spec{.program = program.string(),
                   .args = args,
                   .working_dir = temp / "work",
                   .env = {{"TOVREN_T_SET", "1"},
                           {"TOVREN_T_TWICE", "first"},
                           {"TOVREN_T_TWICE", "second"},
                           {"TOVREN_T_REPLACED", "new"},
                           {"tovren_t_replaced", "lower"}}};
  ASSERT_EQ(run_to_end(spec), 0);

  std::vector<std::string> expected = {"cwd=" + (temp / "work").string()};
  for (const auto& arg : args) expected.push_back("arg=" + arg);
  // The logging program prints one line per argument; the one holding a line break spans two.
  expected.back() = "arg=line";
  // The argument with the line break must stay last in args, because only the final expected entry
  // is rewritten above.
  expected.push_back("break");
  expected.insert(expected.end(), {"env:TOVREN_T_SET=1", "env:TOVREN_T_TWICE=second", "env:TOVREN_T_KEPT=from launcher",
                                   "env:TOVREN_T_REPLACED=new", "env:tovren_t_replaced=lower"});
  EXPECT_THAT(read_lines(log), ElementsAreArray(expected));
  EXPECT_STREQ(std::getenv("TOVREN_T_REPLACED"), "old") << "the launcher's own environment must not change";
}

TEST(Spawn, StartFailuresReadAsThePageShowsThem) {
  TempDir temp;
  const auto good = write_script(temp / "good", "exit 0");
  write_file(temp / "not-executable", "#!/bin/sh\n", 0644);
  std::filesystem::create_directories(temp / "folder");
  // PATH names just an empty folder, so the bare-name case does not depend on the tools installed
  // on the machine.
  ScopedEnv path("PATH", (temp / "folder").string());

  struct Case {
    const char* name;
    ProcessSpec spec;
    std::string expected;
  };
  // The length is given because a string built from the bare literal would stop at the nul and
  // hold only "a".
  const std::string nul_text = std::string("a\0b", 3);
  // Failures come in two kinds: specs turned down with a fixed text, and system errors carrying
  // their number. A missing working folder reads the same as a missing program, so the text alone
  // does not tell them apart.
  const std::vector<Case> cases = {
      {"empty program", {.program = ""}, "program path has no file name"},
      {"program ending in a slash", {.program = (temp / "folder").string() + "/"}, "program path has no file name"},
      {"bare name not on PATH", {.program = "tovren-no-such-tool"}, "program not found"},
      {"nul in program", {.program = nul_text}, "nul byte found in provided data"},
      {"nul in an argument", {.program = good.string(), .args = {"ok", nul_text}}, "nul byte found in provided data"},
      {"nul in the working folder", {.program = good.string(), .working_dir = nul_text}, "nul byte found in provided data"},
      {"nul in an environment value", {.program = good.string(), .env = {{"A", nul_text}}}, "nul byte found in provided data"},
      {"nul in an environment name", {.program = good.string(), .env = {{nul_text, "v"}}}, "nul byte found in provided data"},
      {"missing path", {.program = (temp / "missing").string()}, "No such file or directory (os error 2)"},
      {"file without execute bit", {.program = (temp / "not-executable").string()}, "Permission denied (os error 13)"},
      {"folder as program", {.program = (temp / "folder").string()}, "Permission denied (os error 13)"},
      {"missing working folder", {.program = good.string(), .working_dir = temp / "gone"}, "No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    auto child = spawn(c.spec);
    ASSERT_FALSE(child) << c.name;
    EXPECT_EQ(child.error(), c.expected) << c.name;
  }
}

TEST(Spawn, SearchesOnlyPathForBareNames) {
  TempDir temp;
  const auto log = temp / "log";
  // This first match has no execute bit, so the search must pass over it and go on to the second
  // folder. If it were run, the log would say "wrong".
  write_file(temp / "first/tool", "#!/bin/sh\necho wrong > '" + log.string() + "'\n", 0644);
  write_script(temp / "second/tool", "echo right > '" + log.string() + "'");
  write_script(temp / "cwd/only-here", "exit 0");
  // Empty entries must not stand for the current folder.
  ScopedEnv path("PATH", ":" + (temp / "first").string() + "::" + (temp / "second").string() + ":");
  const auto previous_folder = std::filesystem::current_path();
  // only-here can be run from this folder, so finding it by its bare name would mean that an empty
  // PATH entry was taken as the current folder.
  std::filesystem::current_path(temp / "cwd");

  EXPECT_EQ(find_program("tool"), temp / "second/tool");
  EXPECT_EQ(run_to_end({.program = "tool"}), 0);
  EXPECT_THAT(read_lines(log), ElementsAre("right"));
  EXPECT_EQ(find_program("only-here"), std::nullopt);
  auto in_current_folder = spawn({.program = "only-here"});
  ASSERT_FALSE(in_current_folder);
  EXPECT_EQ(in_current_folder.error(), "program not found");
  // A name with a slash skips PATH and comes back as it was given, still relative, provided the
  // file is there.
  EXPECT_EQ(find_program("./only-here"), std::filesystem::path("./only-here"));
  EXPECT_EQ(find_program("./absent"), std::nullopt);
  // The current folder is shared by the whole process, so it has to be put back for later tests.
  std::filesystem::current_path(previous_folder);
}

TEST(Spawn, RelativeProgramIsResolvedBeforeTheChildChangesFolder) {
  TempDir temp;
  const auto log = temp / "log";
  write_logging_program(temp / "bin/tool", log);
  std::filesystem::create_directories(temp / "elsewhere");
  const auto previous_folder = std::filesystem::current_path();
  std::filesystem::current_path(temp.path());

  // bin/tool exists under the launcher's folder but not under elsewhere, so resolving it after the
  // folder change would fail. The logged cwd shows that the child still ran in elsewhere.
  const ExitCode code = run_to_end({.program = "bin/tool", .working_dir = temp / "elsewhere"});
  std::filesystem::current_path(previous_folder);
  EXPECT_EQ(code, 0);
  EXPECT_THAT(read_lines(log), ElementsAre("cwd=" + (temp / "elsewhere").string()));
}

// A child ended by a signal gives 128 plus the signal number: SIGTERM is 15, so 143, and SIGKILL
// is 9, so 137. 255 is the largest plain exit code, as only eight bits are kept.
TEST(Spawn, ExitCodesAndSignals) {
  const struct {
    const char* script;
    ExitCode expected;
  } cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      {"kill -TERM $$", 128 + SIGTERM},
      {"kill -KILL $$", 128 + SIGKILL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_to_end({.program = "/bin/sh", .args = {"-c", c.script}}), c.expected) << c.script;
  }
}

TEST(Spawn, WaitTwiceGivesTheSameCodeAndAnEmptyChildFails) {
  auto child = spawn({.program = "/bin/sh", .args = {"-c", "exit 9"}});
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(child->wait(), 9);
  // The system hands out an exit status once, so the second answer has to come from what the first
  // wait remembered.
  EXPECT_EQ(child->wait(), 9);
  Child empty;
  EXPECT_FALSE(empty.wait());
}

// Tells whether the process was reaped, not merely whether it ended. It looks 1000 times, 10 ms
// apart, so it gives up after about ten seconds.
bool process_gone(pid_t pid) {
  // A zombie keeps its /proc entry until it is reaped.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (!std::filesystem::exists("/proc/" + std::to_string(pid))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(Spawn, DroppedChildrenAreReaped) {
  // The pids are copied out because the Child objects are gone by the time they are checked.
  pid_t finished_pid;
  pid_t running_pid;
  {
    auto finished = spawn({.program = "/bin/sh", .args = {"-c", "exit 0"}});
    // The shell blocks in read until its input closes, so it is still running when its owner is
    // dropped.
    auto running = spawn({.program = "/bin/sh", .args = {"-c", "read line; exit 0"}, .stdin_mode = Stdio::pipe, .stdout_mode = Stdio::pipe});
    ASSERT_TRUE(finished && running);
    finished_pid = finished->pid();
    running_pid = running->pid();
    // Moving must hand the child over, not reap it twice or drop it.
    Child moved = std::move(*running);
    EXPECT_EQ(running->pid(), -1);
    EXPECT_EQ(moved.pid(), running_pid);
  }
  // The running one sees its input close when the parent's ends are dropped, then exits.
  EXPECT_TRUE(process_gone(finished_pid));
  EXPECT_TRUE(process_gone(running_pid));
}

// Field 5 of /proc/<pid>/stat is the process group.
const char* print_process_group = "cut -d' ' -f5 /proc/$$/stat";

TEST(Spawn, NewProcessGroupOnlyWhenAsked) {
  for (const bool new_group : {true, false}) {
    // cut splits at single spaces, which works here because the program name in field 2, (sh),
    // contains none.
    auto child = spawn({.program = "/bin/sh", .args = {"-c", print_process_group}, .stdout_mode = Stdio::pipe, .new_process_group = new_group});
    ASSERT_TRUE(child) << child.error();
    LineReader reader(child->stdout_fd());
    const auto group = reader.next_line();
    ASSERT_TRUE(group);
    // The leader of a new group has its own pid as the group id; otherwise the child stays in the
    // launcher's group.
    const pid_t expected = new_group ? child->pid() : ::getpgrp();
    EXPECT_EQ(*group, std::to_string(expected)) << "new group: " << new_group;
    EXPECT_EQ(child->wait(), 0);
  }
}

TEST(Spawn, ChildStartsWithDefaultSigpipeAndNoBlockedSignals) {
  // Ignored signals and the blocked mask both survive exec, so the child would inherit these
  // settings if spawn did not reset them.
  ignore_sigpipe();
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  // The shell execs grep, which reads its own masks: reading the shell's from a forked grep
  // races with the shell blocking every signal around its fork.
  auto child = spawn({.program = "/bin/sh", .args = {"-c", "exec grep -E '^Sig(Blk|Ign)' /proc/self/status"}, .stdout_mode = Stdio::pipe});
  // Restored before the first ASSERT, which could leave the test early with SIGUSR1 still blocked.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ASSERT_TRUE(child) << child.error();
  LineReader reader(child->stdout_fd());
  std::map<std::string, unsigned long long> masks;
  while (auto line = reader.next_line()) {
    const auto colon = line->find(':');
    // A line looks like "SigBlk:", a tab and hex digits. stoull skips the tab and reads the rest
    // in base 16.
    masks[line->substr(0, colon)] = std::stoull(line->substr(colon + 1), nullptr, 16);
  }
  EXPECT_EQ(child->wait(), 0);
  // Must come before the lookups: operator[] adds a missing key with value 0, which would pass
  // both checks below.
  ASSERT_EQ(masks.size(), 2u);
  EXPECT_EQ(masks["SigBlk"], 0u);
  // Signal n is bit n - 1 of the mask, so SIGPIPE, number 13, is bit 12.
  EXPECT_EQ(masks["SigIgn"] & (1ull << (SIGPIPE - 1)), 0u);
}

TEST(Spawn, ChildGetsOnlyItsThreeStreams) {
  // A descriptor of ours that is not close-on-exec, like a listening socket some library made.
  int inherited[2];
  // Plain pipe() leaves close-on-exec off, so both ends would reach the child unless spawn keeps
  // them out.
  ASSERT_EQ(::pipe(inherited), 0);
  auto child = spawn({.program = "/bin/sh", .args = {"-c", "ls /proc/$$/fd"}, .stdout_mode = Stdio::pipe});
  ASSERT_TRUE(child) << child.error();
  LineReader reader(child->stdout_fd());
  std::vector<std::string> open_fds;
  while (auto line = reader.next_line()) open_fds.push_back(*line);
  EXPECT_EQ(child->wait(), 0);
  ::close(inherited[0]);
  ::close(inherited[1]);
  EXPECT_EQ(std::count(open_fds.begin(), open_fds.end(), std::to_string(inherited[0])), 0);
  EXPECT_EQ(std::count(open_fds.begin(), open_fds.end(), std::to_string(inherited[1])), 0);
}

TEST(Spawn, PipeEndsAreCloseOnExecAndTakenOnce) {
  auto child = spawn({.program = "/bin/sh", .args = {"-c", "echo out; echo err >&2; read x; exit 0"}, .stdin_mode = Stdio::pipe,
                      .stdout_mode = Stdio::pipe, .stderr_mode = Stdio::pipe});
  ASSERT_TRUE(child) << child.error();
  for (const int fd : {child->stdin_fd(), child->stdout_fd(), child->stderr_fd()}) {
    // Also rules out -1, the value for a stream without a pipe.
    ASSERT_GE(fd, 3);
    // Without this flag a child started later could hold a copy of the stdin write end, and this
    // one would not see its input end.
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
  }
  // Taking an end hands it to the caller: the child then reports -1 for it, and the test closes it
  // itself.
  const int out = child->take_stdout();
  const int err = child->take_stderr();
  EXPECT_EQ(child->stdout_fd(), -1);
  EXPECT_EQ(child->take_stdout(), -1);
  LineReader out_reader(out);
  LineReader err_reader(err);
  EXPECT_EQ(out_reader.next_line(), "out");
  EXPECT_EQ(err_reader.next_line(), "err");
  // The shell sits in read x until its input closes, so this is what lets it exit.
  child->close_stdin();
  EXPECT_EQ(child->stdin_fd(), -1);
  EXPECT_EQ(child->wait(), 0);
  ::close(out);
  ::close(err);
}

// The spec sets no stream modes, so this checks the defaults. Exit code 0 needs both cat and echo
// to succeed.
TEST(Spawn, NullStreamsGiveEndOfInputAndSwallowOutput) {
  // cat with /dev/null as input ends at once; its output goes nowhere.
  EXPECT_EQ(run_to_end({.program = "/bin/sh", .args = {"-c", "cat && echo lost"}}), 0);
}

}  // namespace
}  // namespace tovren::platform
