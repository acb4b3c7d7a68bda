/*
 * Starts real child processes through launch_custom_project and checks what they received. A
 * logging program in the workspace records its arguments, folder and environment, while a
 * RecordingApp collects the events the launcher emits. Tests that inspect the child wait for its
 * exit event before they read the log, since the log is complete only once the child is done. The
 * other tests cover a command the shell cannot find and launches that fail before a child runs.
 */
#include "engines/custom_launch.hpp"

#include <gtest/gtest.h>

#include "logging_program.hpp"
#include "support/recording_app.hpp"

namespace tovren::engines {
namespace {

using testing::ProgramLog;
using testing::RecordedEvent;
using testing::ScopedEnv;
using testing::TempFolder;
namespace fs = std::filesystem;

using Env = std::map<std::string, std::string>;

class CustomLaunch : public ::testing::Test {
 protected:
  // Has to stay the first member: ws and log below are built from it, and members are initialized
  // in order of declaration.
  TempFolder temp;
  std::shared_ptr<testing::RecordingApp> app = std::make_shared<testing::RecordingApp>();
  fs::path ws = temp / "ws";
  fs::path log = temp / "run.log";
  // The tests compare the logged environment exactly, so a value inherited from whoever runs them
  // would make them fail.
  ScopedEnv no_app_id{"TOVREN_LAUNCHER_APP_ID", std::nullopt};
  ScopedEnv no_email{"TOVREN_LAUNCHER_EMAIL", std::nullopt};
  ScopedEnv no_game_key{"TOVREN_LAUNCHER_GAME_KEY", std::nullopt};

  void SetUp() override { testing::make_folder(ws); }

  // Takes the app id as ready JSON, so a string brings its own quotes and a missing id is the bare
  // word null.
  ProgramLog wait_for_exit(std::uint32_t pid, std::string_view app_id_json) {
    EXPECT_TRUE(app->wait_for([](const std::vector<RecordedEvent>& events) { return !events.empty(); }));
    // Compares the full list, so a second event or a different pid fails as well. EXPECT is used
    // because ASSERT cannot return from a function with a result.
    EXPECT_EQ(app->events(), (std::vector<RecordedEvent>{
                                 {"game-process-exited",
                                  "{\"appId\":" + std::string(app_id_json) + ",\"pid\":" + std::to_string(pid) + "}"}}));
    return testing::read_program_log(log);
  }
};

TEST_F(CustomLaunch, AProgramFileStartsDirectlyWithEachExtraArgument) {
  testing::write_logging_program(ws / "bin/game", log);
  testing::write_file(ws / "orvel.project.json", R"({"runCommand": "   ", "executable": " bin/game "})");
  // The empty launch command leaves the choice to the manifest, whose blank runCommand gives way
  // to the executable.
  auto pid = launch_custom_project(app, {ws.string(), "", {"--level", "a b"}, "app-3", "user-1", "Bo", "c0ffee"});
  ASSERT_TRUE(pid.has_value()) << pid.error();
  const ProgramLog ran = wait_for_exit(*pid, "\"app-3\"");
  EXPECT_EQ(ran.args, (std::vector<std::string>{"--level", "a b"}));
  EXPECT_EQ(ran.cwd, fs::canonical(ws).string());
  EXPECT_EQ(ran.env, (Env{{"PORT", "27088"},
                          {"APP_ID", "app-3"},
                          {"USER_ID", "user-1"},
                          {"DISPLAY_NAME", "Bo"},
                          {"GAME_KEY", "c0ffee"}}));
}

TEST_F(CustomLaunch, ACommandLineRunsThroughTheShellUnquoted) {
  testing::write_logging_program(ws / "tool.sh", log);
  auto pid = launch_custom_project(
      app, {ws.string(), "  ./tool.sh --fast  ", {"--level", "a b"}, std::nullopt, std::nullopt, std::nullopt});
  ASSERT_TRUE(pid.has_value()) << pid.error();
  const ProgramLog ran = wait_for_exit(*pid, "null");
  // The shell receives "./tool.sh --fast --level a b", so "a b" arrives as two arguments, unlike
  // in a direct start.
  EXPECT_EQ(ran.args, (std::vector<std::string>{"--fast", "--level", "a", "b"}));
  EXPECT_EQ(ran.cwd, fs::canonical(ws).string());
  // Identity values that were not given leave no variable behind, not even an empty one.
  EXPECT_EQ(ran.env, (Env{{"PORT", "27088"}}));
}

// The process that starts is the shell, so the launch succeeds and returns a pid. The missing
// command shows up only as an ordinary exit event. No program writes a log here, so wait_for_exit
// is not used.
TEST_F(CustomLaunch, AMissingShellCommandStillStartsTheShell) {
  auto pid = launch_custom_project(app, {ws.string(), "no-such-command-here", {}, "a", std::nullopt, std::nullopt});
  ASSERT_TRUE(pid.has_value()) << pid.error();
  EXPECT_TRUE(app->wait_for([](const std::vector<RecordedEvent>& events) { return !events.empty(); }));
  EXPECT_EQ(app->events(),
            (std::vector<RecordedEvent>{{"game-process-exited", "{\"appId\":\"a\",\"pid\":" + std::to_string(*pid) + "}"}}));
}

TEST_F(CustomLaunch, ARelativeWorkspaceAndProgramAreResolvedBeforeTheChildMoves) {
  testing::write_logging_program(ws / "run.sh", log);
  // Makes "ws" a valid relative path for the launcher. The child then runs inside ws, where
  // "ws/run.sh" would no longer lead to the program, so the path must be made absolute first.
  testing::ScopedCurrentFolder here(temp.path());
  auto pid = launch_custom_project(app, {"ws", "run.sh", {}, std::nullopt, std::nullopt, std::nullopt});
  ASSERT_TRUE(pid.has_value()) << pid.error();
  EXPECT_EQ(wait_for_exit(*pid, "null").cwd, fs::canonical(ws).string());
}

TEST_F(CustomLaunch, FailuresNameTheChosenCommand) {
  // This manifest names no command, so its own file name remains as the command. It is a file
  // without execute permission, which gives error 13.
  testing::write_file(ws / "orvel.project.json", R"({"other": true})");
  testing::make_folder(temp / "empty");
  struct Case {
    std::string working_dir;
    std::string launch_command;
    std::string error;
  };
  const Case cases[] = {
      {ws.string(), "orvel.project.json",
       "Failed to launch custom project (`orvel.project.json`): Permission denied (os error 13)"},
      {(temp / "empty").string(), "",
       "No custom run command configured and no Cargo.toml, build.zig, package.json, or orvel.project.json found in "
       "workspace."},
      {(temp / "none").string(), "make", "Project workspace directory does not exist:\n" + (temp / "none").string()},
  };
  for (const Case& c : cases) {
    // Each launch passes "--extra", and no expected message contains it: the error names the
    // chosen command alone.
    EXPECT_EQ(launch_custom_project(
                  app, {c.working_dir, c.launch_command, {"--extra"}, std::nullopt, std::nullopt, std::nullopt}),
              std::unexpected(c.error))
        << c.launch_command;
  }
  EXPECT_TRUE(app->events().empty());
}

}  // namespace
}  // namespace tovren::engines
