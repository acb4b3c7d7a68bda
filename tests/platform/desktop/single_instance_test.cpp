/*
 * Tests how starts of a program agree on one primary: claim_or_hand_over either returns a
 * PrimaryInstance or passes the caller's working directory and arguments to the running one and
 * reports whether it answered. Competing starts are real processes made by fork_start, which talk
 * back through a pipe and their exit codes, while Inbox collects what a primary in the test
 * process receives. Primaries in children run until killed, so each test must kill and reap them
 * before it removes the folder.
 */
#include "platform/desktop/single_instance.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tovren::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// mkdtemp fills in the six X characters in place, which is why the pattern is a writable string.
// The caller removes the folder.
fs::path make_temp_folder() {
  std::string pattern = (fs::temp_directory_path() / "guard-test-XXXXXX").string();
  return fs::path(::mkdtemp(pattern.data()));
}

// Collects the hand-overs a primary in this process receives.
struct Inbox {
  // Guards received, which the serve callback fills while the test thread waits on it.
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<HandOver> received;

  void add(HandOver h) {
    std::lock_guard lock(mutex);
    received.push_back(std::move(h));
    arrived.notify_all();
  }
  // The count is checked before sleeping, so a hand-over that arrived earlier is not missed.
  // Returns false if five seconds pass without enough of them.
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, 5s, [&] { return received.size() >= count; });
  }
};

// The values keep clear of 0 and of the 128 + signal results of wait_exit, so an ordinary exit or
// a kill cannot pass for a hand-over result.
enum ChildExit { kAnswered = 10, kNoAnswer = 11, kFailed = 12 };

// Forks a start of the program: a primary reports 'P' on `report` and serves until killed; a
// secondary exits with how its hand-over went.
pid_t fork_start(const fs::path& folder, int report, std::chrono::milliseconds limit = 5000ms) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  auto claim = claim_or_hand_over(folder, {"/", {"child"}}, limit);
  // The child leaves through _exit in every branch; returning would let it carry on with the test
  // run it inherited from the parent.
  if (!claim) ::_exit(kFailed);
  if (auto* primary = std::get_if<std::unique_ptr<PrimaryInstance>>(&*claim)) {
    (*primary)->serve([](HandOver) {});
    // The report is the child's own pid as raw bytes, which await_primary reads back at the same
    // size.
    const pid_t self = ::getpid();
    (void)!::write(report, &self, sizeof self);
    while (true) ::pause();
  }
  ::_exit(std::get<HandOverOutcome>(*claim) == HandOverOutcome::answered ? kAnswered : kNoAnswer);
}

int wait_exit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A killed child gives 128 plus the signal number, for example 137 for SIGKILL, which is 9.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The pid of the start that became primary, or -1.
pid_t await_primary(int report) {
  pid_t pid = -1;
  // Blocks until a pid arrives or every write end of the pipe is closed; the latter makes read
  // return 0 and the result -1.
  return ::read(report, &pid, sizeof pid) == sizeof pid ? pid : -1;
}

TEST(HandOverMessage, RoundTrips) {
  // The rows cover no arguments at all versus one empty argument, and bytes that are not valid
  // UTF-8, which a file name on Linux may contain.
  const std::vector<HandOver> cases = {
      {"/home/u", {}},
      {"", {""}},
      {"/with space", {"/usr/bin/tovren-launcher", "--wait-pid", "42"}},
      {"/x", {"line\nbreak", "tab\there", "", "ünïcødé ✓", std::string("\xff\xfe", 2)}},
  };
  for (const auto& c : cases) {
    const std::string message = encode_hand_over(c);
    ASSERT_GE(message.size(), 4u);
    // decode_hand_over takes the message without the four bytes that encode_hand_over puts in
    // front.
    auto decoded = decode_hand_over(std::string_view(message).substr(4));
    ASSERT_TRUE(decoded) << c.cwd;
    EXPECT_EQ(decoded->cwd, c.cwd);
    EXPECT_EQ(decoded->argv, c.argv);
  }
  for (std::string_view bad : {std::string_view(""), std::string_view("no terminator")}) {
    EXPECT_FALSE(decode_hand_over(bad)) << bad;
  }
}

TEST(InstanceFolder, IsPrivateAndRefusesWhatIsNotOurs) {
  const fs::path runtime = make_temp_folder();
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

  auto folder = instance_folder("com.example.app");
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(*folder, runtime / "com.example.app");
  struct stat info {};
  ASSERT_EQ(::stat(folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  ::chmod(folder->c_str(), 0755);
  // A second call brings the folder back to 0700 after it was opened up to 0755.
  ASSERT_TRUE(instance_folder("com.example.app"));
  ::stat(folder->c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The link leads to a folder this same user owns, so it is the link itself that gets refused.
  fs::create_symlink(runtime, runtime / "linked");
  EXPECT_FALSE(instance_folder("linked"));
  // The name must be a single real path component; these would mean the parent folder itself, the
  // one above it, or something nested.
  for (std::string_view bad : {"", ".", "..", "a/b"}) EXPECT_FALSE(instance_folder(bad)) << bad;

  ::unsetenv("XDG_RUNTIME_DIR");
  // Without XDG_RUNTIME_DIR the folder is made directly under /tmp, outside the temporary one, so
  // it needs its own removal.
  auto fallback = instance_folder("com.example.fallback-test");
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->parent_path(), fs::path("/tmp"));
  fs::remove_all(*fallback);
  fs::remove_all(runtime);
}

// What a tool outside the launcher asks before it starts one: true exactly while a primary lives.
TEST(SingleInstance, PrimaryIsRunningWhileAPrimaryHoldsTheLock) {
  const fs::path folder = make_temp_folder();
  EXPECT_EQ(primary_is_running(folder), false) << "no lock file yet";
  EXPECT_FALSE(fs::exists(folder / "instance.lock")) << "asking created the lock";
  auto claim = claim_or_hand_over(folder, {"/", {"first"}});
  ASSERT_TRUE(claim);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<PrimaryInstance>>(*claim));
  auto& primary = std::get<std::unique_ptr<PrimaryInstance>>(*claim);
  primary->serve([](HandOver) {});
  EXPECT_EQ(primary_is_running(folder), true);
  // Asking does not get in the way of a later start's hand-over.
  const pid_t second = fork_start(folder, -1, 2000ms);
  // The second start gets -1 as its report descriptor, which is fine for a secondary: it exits
  // without writing there.
  EXPECT_EQ(wait_exit(second), kAnswered);
  primary.reset();
  EXPECT_EQ(primary_is_running(folder), false) << "the primary is gone, its lock file stays";
  // value_or(true) turns an error into a failure here, so a missing folder has to give a plain
  // false.
  EXPECT_FALSE(primary_is_running(folder / "missing-folder").value_or(true));
  fs::remove_all(folder);
}

TEST(SingleInstance, SecondStartForwardsItsArgumentsAndWorkingDirectory) {
  const fs::path folder = make_temp_folder();
  auto claim = claim_or_hand_over(folder, {"/", {"first"}});
  ASSERT_TRUE(claim);
  auto& primary = std::get<std::unique_ptr<PrimaryInstance>>(*claim);
  Inbox inbox;
  primary->serve([&](HandOver h) { inbox.add(std::move(h)); });

  const fs::path elsewhere = make_temp_folder();
  const std::vector<std::string> argv = {"/opt/tovren/tovren-launcher", "--wait-pid", "1234", "two words", ""};
  const pid_t child = ::fork();
  if (child == 0) {
    // Only the child changes directory, so the forwarded path differs from the one the primary
    // runs in.
    if (::chdir(elsewhere.c_str()) != 0) ::_exit(kFailed);
    auto second = claim_or_hand_over(folder, {fs::current_path().string(), argv});
    ::_exit(second && std::holds_alternative<HandOverOutcome>(*second) &&
                    std::get<HandOverOutcome>(*second) == HandOverOutcome::answered
                ? kAnswered
                : kFailed);
  }
  EXPECT_EQ(wait_exit(child), kAnswered);
  ASSERT_TRUE(inbox.wait_for(1));
  EXPECT_EQ(inbox.received[0].cwd, elsewhere.string());
  EXPECT_EQ(inbox.received[0].argv, argv);
  // inbox is declared after claim and would be destroyed first, so the primary is ended here while
  // its callback still has an inbox to write to.
  primary.reset();
  fs::remove_all(folder);
  fs::remove_all(elsewhere);
}

TEST(SingleInstance, TwentyConcurrentStartsGiveOnePrimary) {
  const fs::path folder = make_temp_folder();
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  std::vector<pid_t> children;
  // Each child inherits the write end. The parent closes its own copy next, otherwise the read for
  // a second report further down would never see the end of the pipe.
  for (int i = 0; i < 20; ++i) children.push_back(fork_start(folder, report[1]));
  ::close(report[1]);

  const pid_t primary = await_primary(report[0]);
  ASSERT_GT(primary, 0);
  int answered = 0;
  for (pid_t child : children) {
    // The primary is skipped because it runs until it is killed, and waiting for it here would
    // hang.
    if (child != primary && wait_exit(child) == kAnswered) ++answered;
  }
  EXPECT_EQ(answered, 19);
  ::kill(primary, SIGKILL);
  wait_exit(primary);
  pid_t extra = 0;
  // All children are gone by now, so read returns 0 unless another pid is still sitting in the
  // pipe.
  EXPECT_EQ(::read(report[0], &extra, sizeof extra), 0) << "a second primary reported";
  ::close(report[0]);
  fs::remove_all(folder);
}

TEST(SingleInstance, StaleSocketOfAKilledPrimaryIsReplaced) {
  const fs::path folder = make_temp_folder();
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t first = fork_start(folder, report[1]);
  ASSERT_EQ(await_primary(report[0]), first);
  ::kill(first, SIGKILL);
  wait_exit(first);
  // SIGKILL leaves no chance to clean up, so the socket file remains and the next start has to
  // cope with it.
  ASSERT_TRUE(fs::exists(folder / "instance.sock"));

  auto claim = claim_or_hand_over(folder, {"/", {"next"}}, 2000ms);
  ASSERT_TRUE(claim);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<PrimaryInstance>>(*claim));
  auto& primary = std::get<std::unique_ptr<PrimaryInstance>>(*claim);
  Inbox inbox;
  primary->serve([&](HandOver h) { inbox.add(std::move(h)); });
  const pid_t second = fork_start(folder, report[1]);
  EXPECT_EQ(wait_exit(second), kAnswered);
  EXPECT_TRUE(inbox.wait_for(1));
  primary.reset();
  ::close(report[0]);
  ::close(report[1]);
  fs::remove_all(folder);
}

TEST(SingleInstance, HungPrimaryNeverYieldsASecondPrimary) {
  const fs::path folder = make_temp_folder();
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t hung = fork_start(folder, report[1]);
  ASSERT_EQ(await_primary(report[0]), hung);
  ::kill(hung, SIGSTOP);
  // The signal only takes effect when the child is next scheduled; until it has, it could
  // still answer.
  int status = 0;
  // WUNTRACED makes waitpid return for a stopped child as well, not just for one that has ended.
  ASSERT_EQ(::waitpid(hung, &status, WUNTRACED), hung);
  ASSERT_TRUE(WIFSTOPPED(status));

  const auto started = std::chrono::steady_clock::now();
  auto claim = claim_or_hand_over(folder, {"/", {"late"}}, 300ms);
  ASSERT_TRUE(claim);
  ASSERT_TRUE(std::holds_alternative<HandOverOutcome>(*claim));
  // A stopped process keeps its lock, so the late start may not take over and can only report that
  // nobody answered.
  EXPECT_EQ(std::get<HandOverOutcome>(*claim), HandOverOutcome::no_answer);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);

  ::kill(hung, SIGKILL);
  // SIGKILL ends a stopped process too, with no SIGCONT needed.
  wait_exit(hung);
  ::close(report[0]);
  ::close(report[1]);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tovren::desktop
