/*
 * Checks how a launch request becomes a process and how the end of that process is reported. The
 * first tests only inspect what game_process_spec builds. The others call spawn_game_process with
 * a small shell script as the game, wait for the exit event on a recording app, and read the
 * script's own record of its folder, streams, process group, arguments and variables. Waiting
 * first is required, since the record is complete only once the game has ended. Refused and failed
 * launches must leave no event behind.
 */
#include "launch/game_launch.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "launch/exit_watcher.hpp"
#include "packages/test_files.hpp"
#include "support/recording_app.hpp"

namespace tovren::launch {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

using Env = std::vector<std::pair<std::string, std::string>>;
using Args = std::vector<std::string>;

TEST(GameLaunch, EnvironmentAndArgumentsFollowWhatThePageSent) {
  struct Case {
    std::string what;
    // Filled by position in the tables: after the executable, working folder and extra arguments
    // come title, user, display name, e-mail and session, then the install folder and the game's
    // key. Reordering the fields of LaunchRequest would silently change what the rows mean, as
    // most of them are optional strings.
    LaunchRequest request;
    Env env;
    Args args;
  };
  // An absent optional leaves out both its variable and its argument, but an empty one is sent:
  // the user id "" gives an empty variable and "--tovren-user-id=". The session s-42 goes into two
  // variables and one argument, and the e-mail has no argument at all. The page's own arguments
  // come first, before the port.
  const std::vector<Case> cases = {
      {"nothing optional", {"/games/t/Game", "", {}, {}, {}, {}, {}, {}}, {{"TOVREN_LAUNCHER_PORT", "27088"}},
       {"--tovren-port=27088"}},
      {"everything",
       {"/games/t/Game", "", {"-windowed", "--lang=de"}, "title-1", "u-7", "Ada L", "ada@example.com", "s-42"},
       {{"TOVREN_LAUNCHER_PORT", "27088"},
        {"TOVREN_LAUNCHER_APP_ID", "title-1"},
        {"TOVREN_LAUNCHER_USER_ID", "u-7"},
        {"TOVREN_LAUNCHER_DISPLAY_NAME", "Ada L"},
        {"TOVREN_LAUNCHER_EMAIL", "ada@example.com"},
        {"TOVREN_LAUNCHER_JOIN_SESSION", "s-42"},
        {"TOVREN_LAUNCHER_SESSION_ID", "s-42"}},
       {"-windowed", "--lang=de", "--tovren-port=27088", "--tovren-app-id=title-1", "--tovren-user-id=u-7",
        "--tovren-display-name=Ada L", "--tovren-join-session=s-42"}},
      {"empty but present user id",
       {"/games/t/Game", "", {}, {}, "", {}, {}, {}},
       {{"TOVREN_LAUNCHER_PORT", "27088"}, {"TOVREN_LAUNCHER_USER_ID", ""}},
       {"--tovren-port=27088", "--tovren-user-id="}},
      {"the game's key",
       {"/games/t/Game", "", {}, {}, {}, {}, {}, {}, {}, "0f3a"},
       {{"TOVREN_LAUNCHER_PORT", "27088"}, {"TOVREN_LAUNCHER_GAME_KEY", "0f3a"}},
       {"--tovren-port=27088", "--tovren-game-key=0f3a"}},
      {"e-mail only in the environment",
       {"/games/t/Game", "", {}, {}, {}, {}, "ada@example.com", {}},
       {{"TOVREN_LAUNCHER_PORT", "27088"}, {"TOVREN_LAUNCHER_EMAIL", "ada@example.com"}},
       {"--tovren-port=27088"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto spec = game_process_spec(c.request);
    // Comparing whole lists also fixes the order and rules out extra entries, such as a variable
    // for a field the page did not send.
    EXPECT_EQ(spec.env, c.env);
    EXPECT_EQ(spec.args, c.args);
    EXPECT_EQ(spec.program, "/games/t/Game");
    // The same for all rows: the game gets its own process group and no streams of the launcher,
    // whatever the request holds.
    EXPECT_TRUE(spec.new_process_group);
    EXPECT_EQ(spec.stdin_mode, platform::Stdio::null);
    EXPECT_EQ(spec.stdout_mode, platform::Stdio::null);
    EXPECT_EQ(spec.stderr_mode, platform::Stdio::null);
  }
}

TEST(GameLaunch, WorkingFolderIsTheExecutablesOwn) {
  const fs::path cwd = fs::current_path();
  struct Case {
    std::string executable;
    std::string working_dir;
    std::optional<fs::path> folder;
    fs::path program;
  };
  // The folder part of the executable wins over the working folder that was sent; only a bare
  // name, which has no folder part, falls back to it, and an empty one then means none. The
  // program is made absolute from the current folder. Otherwise "Bin/Game" would be looked up
  // again after the change into Bin, as Bin/Bin/Game.
  const std::vector<Case> cases = {
      {"/games/t/Bin/Game", "/elsewhere", fs::path("/games/t/Bin"), "/games/t/Bin/Game"},
      {"Bin/Game", "/elsewhere", fs::path("Bin"), cwd / "Bin/Game"},
      {"Game", "/elsewhere", fs::path("/elsewhere"), cwd / "Game"},
      {"Game", "", std::nullopt, cwd / "Game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable + " in " + c.working_dir);
    const auto spec = game_process_spec({c.executable, c.working_dir, {}, {}, {}, {}, {}, {}});
    EXPECT_EQ(spec.working_dir, c.folder);
    EXPECT_EQ(fs::path(spec.program), c.program);
  }
}

// A game that writes down how it was started, then ends.
fs::path write_fake_game(const fs::path& folder) {
  const fs::path game = folder / "bin" / "game";
  fs::create_directories(game.parent_path());
  // The target of stdout is read before the braces, because inside them descriptor 1 already
  // points to record.txt. Field 5 of /proc/PID/stat is the process group, which equals the process
  // id for a group leader. The variables are sorted, since env promises no order, and the record
  // goes beside the bin folder, found through $0 and not through the working folder that is under
  // test.
  write_file(game,
             "#!/bin/sh\n"
             "stdout=$(readlink /proc/$$/fd/1)\n"
             "{\n"
             "  echo \"cwd=$(pwd -P)\"\n"
             "  echo \"stdin=$(readlink /proc/$$/fd/0)\"\n"
             "  echo \"stdout=$stdout\"\n"
             "  echo \"own-group=$([ \"$(cut -d' ' -f5 /proc/$$/stat)\" = $$ ] && echo yes || echo no)\"\n"
             "  for a in \"$@\"; do echo \"arg=$a\"; done\n"
             "  env | grep '^TOVREN_LAUNCHER_' | sort | sed 's/^/env:/'\n"
             "} > \"$(dirname \"$0\")/../record.txt\"\n");
  test::make_executable(game);
  return game;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(GameLaunch, StartsTheGameAndReportsItsExit) {
  struct Case {
    std::optional<std::string> app_id;
    std::string exit_payload_app_id;
  };
  for (const Case& c : {Case{"title-1", "\"title-1\""}, Case{std::nullopt, "null"}}) {
    SCOPED_TRACE(c.exit_payload_app_id);
    TempDir dir;
    const fs::path game = write_fake_game(dir.path());
    auto app = std::make_shared<testing::RecordingApp>();
    // The game server learns of the exit no later than the page.
    auto exits = std::make_shared<std::atomic<int>>(0);
    // The working folder "/" is a decoy: the record has to show the game's bin folder instead.
    LaunchRequest request{game.string(), "/", {"--first"}, c.app_id, "u-1", {}, {}, "s-9"};
    request.on_exit = [exits] { ++*exits; };
    const auto pid = spawn_game_process(app, std::move(request));
    ASSERT_TRUE(pid.has_value()) << pid.error();

    const std::string expected_payload =
        "{\"appId\":" + c.exit_payload_app_id + ",\"pid\":" + std::to_string(*pid) + "}";
    // The count is read right after the first event arrives, without waiting again, so a callback
    // that came after the event could be caught here.
    ASSERT_TRUE(app->wait_for([&](const auto& events) { return !events.empty(); }));
    EXPECT_EQ(exits->load(), 1);
    // The payload carries the process id that the launch returned, and a title that was not sent
    // appears as null, not as a missing key. Comparing the list also rejects a second exit event.
    EXPECT_EQ(app->events_named("game-process-exited"),
              (std::vector<testing::RecordedEvent>{{"game-process-exited", expected_payload}}));

    std::vector<std::string> expected = {"cwd=" + (dir.path() / "bin").string(), "stdin=/dev/null", "stdout=/dev/null",
                                         "own-group=yes", "arg=--first", "arg=--tovren-port=27088"};
    // Added in this place because the title argument comes between the port and the user id.
    if (c.app_id) expected.push_back("arg=--tovren-app-id=" + *c.app_id);
    expected.insert(expected.end(), {"arg=--tovren-user-id=u-1", "arg=--tovren-join-session=s-9"});
    std::vector<std::string> env = {"env:TOVREN_LAUNCHER_JOIN_SESSION=s-9", "env:TOVREN_LAUNCHER_PORT=27088",
                                    "env:TOVREN_LAUNCHER_SESSION_ID=s-9", "env:TOVREN_LAUNCHER_USER_ID=u-1"};
    if (c.app_id) env.push_back("env:TOVREN_LAUNCHER_APP_ID=" + *c.app_id);
    // The title's variable was appended last but sorts first, and the script writes its variables
    // sorted.
    std::sort(env.begin(), env.end());
    expected.insert(expected.end(), env.begin(), env.end());
    EXPECT_EQ(lines_of(read_file(dir.path() / "record.txt")), expected);
  }
}

TEST(GameLaunch, RelativeExecutableRunsTheFileThatWasChecked) {
  TempDir dir;
  const fs::path game = write_fake_game(dir.path());
  // Relative to the test's current folder, while the game is started in its own bin folder. The
  // launch works only if the path is resolved before the folder changes.
  const std::string relative = fs::relative(game, fs::current_path()).string();
  auto app = std::make_shared<testing::RecordingApp>();
  const auto pid = spawn_game_process(app, {relative, "", {}, {}, {}, {}, {}, {}});
  ASSERT_TRUE(pid.has_value()) << pid.error();
  ASSERT_TRUE(app->wait_for([](const auto& events) { return !events.empty(); }));
  EXPECT_EQ(lines_of(read_file(dir.path() / "record.txt")).front(), "cwd=" + (dir.path() / "bin").string());
}

// The install folder the page sends bounds what may run: a path or a link that leads out of it
// is refused before anything starts.
TEST(GameLaunch, TheExecutableMustLieInsideTheInstallFolder) {
  TempDir dir;
  const fs::path game = write_fake_game(dir.path());
  // Lies inside the install folder by name but leads to a program outside it.
  fs::create_symlink("/bin/sh", dir.path() / "bin" / "shell");
  fs::create_directories(dir.path() / "elsewhere");
  struct Case {
    std::string executable;
    std::optional<std::string> install_dir;
    bool starts;
  };
  // What counts is where a path ends up, not how it is spelled. "bin/../bin/game" stays inside and
  // starts, while "elsewhere/../bin/game" begins with the install folder's own text and still
  // leaves it. Without an install folder there is no bound, so the third row starts.
  const std::vector<Case> cases = {
      {game.string(), dir.path().string(), true},
      {(dir.path() / "bin" / ".." / "bin" / "game").string(), dir.path().string(), true},
      {game.string(), std::nullopt, true},
      {"/bin/sh", dir.path().string(), false},
      {(dir.path() / "bin" / "shell").string(), dir.path().string(), false},
      {game.string(), (dir.path() / "elsewhere").string(), false},
      {(dir.path() / "elsewhere" / ".." / "bin" / "game").string(), (dir.path() / "elsewhere").string(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable);
    // A record left by an earlier row that did start would otherwise look like a run of a refused
    // one.
    fs::remove(dir.path() / "record.txt");
    auto app = std::make_shared<testing::RecordingApp>();
    LaunchRequest request{c.executable, "", {"-c", "echo ran"}, "t", {}, {}, {}, {}, c.install_dir};
    const auto pid = spawn_game_process(app, std::move(request));
    ASSERT_EQ(pid.has_value(), c.starts);
    if (c.starts) {
      ASSERT_TRUE(app->wait_for([](const auto& events) { return !events.empty(); }));
      continue;
    }
    // The message quotes both paths as they were sent, not in their resolved form.
    EXPECT_EQ(pid.error(), "Refused to launch \"" + c.executable + "\": it leads outside the title's install folder \"" +
                               *c.install_dir + "\".");
    EXPECT_TRUE(app->events().empty());
    EXPECT_FALSE(fs::exists(dir.path() / "record.txt"));
  }
}

TEST(GameLaunch, FailuresNameTheirCause) {
  TempDir dir;
  write_file(dir.path() / "not-executable", "#!/bin/sh\n");
  struct Case {
    std::string executable;
    std::string error;
  };
  // The first two rows fail the check for existence, and the message repeats the path as sent,
  // even a relative one. The other two exist and fail only when started: a file without the
  // execute bit and a folder both give EACCES, 13.
  const std::vector<Case> cases = {
      {"relative/missing-game", "Executable not found at: relative/missing-game"},
      {(dir.path() / "missing").string(), "Executable not found at: " + (dir.path() / "missing").string()},
      {(dir.path() / "not-executable").string(), "Failed to launch game: Permission denied (os error 13)"},
      {dir.path().string(), "Failed to launch game: Permission denied (os error 13)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable);
    auto app = std::make_shared<testing::RecordingApp>();
    // A game that never started is no running game: its end is told at once.
    int exits = 0;
    LaunchRequest request{c.executable, "", {}, "t", {}, {}, {}, {}};
    request.on_exit = [&exits] { ++exits; };
    const auto pid = spawn_game_process(app, std::move(request));
    ASSERT_FALSE(pid.has_value());
    EXPECT_EQ(pid.error(), c.error);
    EXPECT_TRUE(app->events().empty());
    EXPECT_EQ(exits, 1);
  }
}

}  // namespace
}  // namespace tovren::launch
