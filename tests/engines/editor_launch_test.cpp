/*
 * Runs launch_godot_editor and launch_unreal_editor against a logging program that stands in for
 * the editor. Each successful launch is followed through its exit event to the log, which shows
 * the arguments, folder and environment the child received. Godot gets the project folder as an
 * option and starts inside it, while Unreal gets the project file and starts in the folder that
 * holds it. Failed launches are checked by their exact error text and by the absence of any event.
 */
#include "engines/editor_launch.hpp"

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

// Builds the expected event text. An absent id gives null and an empty one gives a pair of quotes,
// so the two stay distinct. Nothing is escaped, so the ids used here must be plain text.
std::string exited_payload(const std::optional<std::string>& app_id, std::uint32_t pid) {
  return std::string("{\"appId\":") + (app_id ? "\"" + *app_id + "\"" : "null") + ",\"pid\":" + std::to_string(pid) + "}";
}

class EditorLaunch : public ::testing::Test {
 protected:
  // Must be declared before log and editor, which are paths inside it.
  TempFolder temp;
  std::shared_ptr<testing::RecordingApp> app = std::make_shared<testing::RecordingApp>();
  fs::path log = temp / "editor.log";
  fs::path editor = temp / "bin/editor";
  // The launcher's own environment may hold names the launch sets or must not set.
  ScopedEnv stale_port{"TOVREN_LAUNCHER_PORT", "1"};
  ScopedEnv no_app_id{"TOVREN_LAUNCHER_APP_ID", std::nullopt};
  ScopedEnv no_user_id{"TOVREN_LAUNCHER_USER_ID", std::nullopt};
  ScopedEnv no_display_name{"TOVREN_LAUNCHER_DISPLAY_NAME", std::nullopt};
  ScopedEnv no_email{"TOVREN_LAUNCHER_EMAIL", std::nullopt};
  ScopedEnv no_game_key{"TOVREN_LAUNCHER_GAME_KEY", std::nullopt};

  void SetUp() override { testing::write_logging_program(editor, log); }

  // Waits for the one exit event of the launch and checks it names the pid.
  ProgramLog wait_for_exit(std::uint32_t pid, const std::optional<std::string>& app_id) {
    const bool exited = app->wait_for([](const std::vector<RecordedEvent>& events) { return !events.empty(); });
    EXPECT_TRUE(exited);
    // Equality with a list of one also rules out further events up to this moment.
    EXPECT_EQ(app->events(), (std::vector<RecordedEvent>{{"game-process-exited", exited_payload(app_id, pid)}}));
    return testing::read_program_log(log);
  }
};

TEST_F(EditorLaunch, GodotOpensTheProjectWithThePlayersIdentityAndGameKey) {
  // The space in the folder name and the one in "a b" would show any splitting of arguments on the
  // way to the editor.
  const fs::path project = temp / "My Game";
  testing::make_folder(project);
  auto pid = launch_godot_editor(
      app, {editor.string(), project.string(), {"-v", "a b"}, "app-1", "user-7", "Ann Lee", "0123456789abcdef"});
  ASSERT_TRUE(pid.has_value()) << pid.error();
  const ProgramLog ran = wait_for_exit(*pid, "app-1");
  // The launcher's own options come first and the caller's extra arguments follow unchanged.
  EXPECT_EQ(ran.args, (std::vector<std::string>{"--editor", "--path", project.string(), "-v", "a b"}));
  EXPECT_EQ(ran.cwd, fs::canonical(project).string());
  EXPECT_EQ(ran.env, (Env{{"PORT", "27088"},
                          {"APP_ID", "app-1"},
                          {"USER_ID", "user-7"},
                          {"DISPLAY_NAME", "Ann Lee"},
                          {"GAME_KEY", "0123456789abcdef"}}));
}

TEST_F(EditorLaunch, GodotWithoutIdentitySetsOnlyThePort) {
  testing::make_folder(temp / "p");
  auto pid = launch_godot_editor(app, {editor.string(), (temp / "p").string(), {}, std::nullopt, std::nullopt, ""});
  ASSERT_TRUE(pid.has_value()) << pid.error();
  // An empty display name is still set as an empty variable, while the absent app id, user id and
  // game key leave none.
  EXPECT_EQ(wait_for_exit(*pid, std::nullopt).env, (Env{{"PORT", "27088"}, {"DISPLAY_NAME", ""}}));
}

TEST_F(EditorLaunch, GodotStartFailures) {
  testing::make_folder(temp / "p");
  // Limits the search to a folder that holds only the logging program, so an installed program
  // cannot affect the lookup of the bare name.
  ScopedEnv path{"PATH", (temp / "bin").string()};
  struct Case {
    std::string program;
    std::string project;
    std::string error;
  };
  // The first two cases fail on the program, each with its own text. In the last two the editor
  // exists and the project folder does not, and that failure is reported as the system's error 2.
  const Case cases[] = {
      {"no-such-godot", (temp / "p").string(), "Failed to spawn Godot Editor: program not found"},
      {"", (temp / "p").string(), "Failed to spawn Godot Editor: program path has no file name"},
      {editor.string(), (temp / "missing").string(), "Failed to spawn Godot Editor: No such file or directory (os error 2)"},
      {editor.string(), "", "Failed to spawn Godot Editor: No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(launch_godot_editor(app, {c.program, c.project, {}, "a", std::nullopt, std::nullopt}),
              std::unexpected(c.error))
        << c.program;
  }
  // An exit event belongs to a process that started, so failed launches must leave the list empty.
  EXPECT_TRUE(app->events().empty());
}

TEST_F(EditorLaunch, UnrealOpensTheProjectFromItsFolderWithTheGameKey) {
  const fs::path uproject = temp / "Proj/Game.uproject";
  testing::write_file(uproject, "{}");
  auto pid =
      launch_unreal_editor(app, {editor.string(), uproject.string(), {"-log", "-ExecCmds=a b"}, "app-2", "fedcba98"});
  ASSERT_TRUE(pid.has_value()) << pid.error();
  const ProgramLog ran = wait_for_exit(*pid, "app-2");
  EXPECT_EQ(ran.args, (std::vector<std::string>{uproject.string(), "-log", "-ExecCmds=a b"}));
  // The working folder is the parent of the project file, not the folder of the editor or of the
  // test.
  EXPECT_EQ(ran.cwd, fs::canonical(temp / "Proj").string());
  EXPECT_EQ(ran.env, (Env{{"PORT", "27088"}, {"APP_ID", "app-2"}, {"GAME_KEY", "fedcba98"}}));
}

TEST_F(EditorLaunch, UnrealAcceptsAFolderAndAnEmptyAppId) {
  // A folder with the project file's name passes the check for the descriptor, so only its
  // existence matters. The empty app id is passed on as an empty variable and not treated as
  // absent.
  testing::make_folder(temp / "Proj/Game.uproject");
  auto pid = launch_unreal_editor(app, {editor.string(), (temp / "Proj/Game.uproject").string(), {}, ""});
  ASSERT_TRUE(pid.has_value()) << pid.error();
  EXPECT_EQ(wait_for_exit(*pid, "").env, (Env{{"PORT", "27088"}, {"APP_ID", ""}}));
}

TEST_F(EditorLaunch, UnrealWithABareFileNameStartsInTheLaunchersFolder) {
  // The bare name has no parent folder to start in, so the child is expected to stay in the
  // launcher's current folder, set on the next line. The name reaches the editor as given, not as
  // an absolute path.
  testing::write_file(temp / "Game.uproject", "{}");
  testing::ScopedCurrentFolder here(temp.path());
  auto pid = launch_unreal_editor(app, {"bin/editor", "Game.uproject", {}, std::nullopt});
  ASSERT_TRUE(pid.has_value()) << pid.error();
  const ProgramLog ran = wait_for_exit(*pid, std::nullopt);
  EXPECT_EQ(ran.cwd, fs::canonical(temp.path()).string());
  EXPECT_EQ(ran.args, (std::vector<std::string>{"Game.uproject"}));
  EXPECT_EQ(ran.env, (Env{{"PORT", "27088"}}));
}

TEST_F(EditorLaunch, UnrealFailures) {
  testing::write_file(temp / "Proj/Game.uproject", "{}");
  // The folder P is never created, so the descriptor check fails before the editor is tried, and
  // the message repeats the path as it was passed in.
  const std::string missing = (temp / "P/Game.uproject").string();
  EXPECT_EQ(
      launch_unreal_editor(app, {editor.string(), missing, {}, std::nullopt}),
      std::unexpected("Descriptor file not found:\n" + missing + "\nPlease verify your project file configuration."));
  // Here the descriptor exists and the editor does not. A program given with a folder yields the
  // system's error 2, whereas the bare name in the Godot test yields "program not found".
  EXPECT_EQ(launch_unreal_editor(app, {(temp / "bin/none").string(), (temp / "Proj/Game.uproject").string(), {}, "a"}),
            std::unexpected(std::string("Failed to spawn Unreal Editor: No such file or directory (os error 2)")));
  EXPECT_TRUE(app->events().empty());
}

TEST_F(EditorLaunch, ARelativeProgramIsFoundFromTheLaunchersFolder) {
  testing::make_folder(temp / "p");
  testing::ScopedCurrentFolder here(temp.path());
  // The child runs in p, which has no bin/editor, so the launch works only if the program is
  // resolved against the launcher's folder and not the child's.
  auto pid = launch_godot_editor(app, {"bin/editor", "p", {}, std::nullopt, std::nullopt, std::nullopt});
  ASSERT_TRUE(pid.has_value()) << pid.error();
  EXPECT_EQ(wait_for_exit(*pid, std::nullopt).cwd, fs::canonical(temp / "p").string());
}

}  // namespace
}  // namespace tovren::engines
