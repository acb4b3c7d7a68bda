// The commands as the page calls them, answered by the launcher's real bodies: one or two
// calls per family, to catch wiring faults (an argument handed to the wrong parameter, a result
// written in the wrong form) that the body's own tests and the fake-backed dispatcher tests
// cannot see.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "lib/command_layer.hpp"
#include "packages/zip_fixture.hpp"
#include "support/http_stub.hpp"
#include "support/fake_program.hpp"
#include "support/recording_app.hpp"

namespace tovren::lib {
namespace {

using platform::testing::ScopedEnv;
using platform::testing::TempDir;
using platform::testing::write_file;
using platform::testing::write_script;

class RealCommands : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").string()};
  ScopedEnv data{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv path{"PATH", (home / "bin").string() + ":/usr/bin:/bin"};
  std::shared_ptr<testing::RecordingApp> app = std::make_shared<testing::RecordingApp>();
  CommandLayer layer{local_server::new_local_server_state()};

  desktop::Reply call(std::string name, std::string args = "{}") {
    auto promise = std::make_shared<std::promise<desktop::Reply>>();
    auto future = promise->get_future();
    desktop::Invocation invocation{
        std::move(name), *json::parse(args),
        desktop::Responder([promise](desktop::Reply r) { promise->set_value(std::move(r)); }), app};
    EXPECT_TRUE(layer.dispatch(invocation));
    EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return future.get();
  }
  json::Value result(std::string name, std::string args = "{}") {
    desktop::Reply reply = call(std::move(name), std::move(args));
    EXPECT_TRUE(reply.ok) << reply.json;
    return *json::parse(reply.json);
  }
};

TEST_F(RealCommands, StoreCommandsReadAndWriteTheDataFolder) {
  json::Value settings = result("get_launcher_settings");
  EXPECT_EQ(*settings.find("p4Port")->as_string(), "ssl:203.0.113.10:1666");
  EXPECT_EQ(*settings.find("defaultInstallDir")->as_string(), (home / "data/TovrenGames/Games").string());
  EXPECT_TRUE(std::filesystem::exists(home / "config/TovrenGames/settings.json"));

  desktop::Reply saved =
      call("update_app_state", R"({"appId":"vantrel","state":{"appId":"vantrel","selectedChannel":"beta"}})");
  ASSERT_TRUE(saved.ok) << saved.json;
  json::Value states = result("get_app_states");
  EXPECT_EQ(*states.find("vantrel")->find("selectedChannel")->as_string(), "beta");

  write_file(home / "game/installed.json",
             R"({"appId":"a","channel":"c","version":"1","buildNumber":3,"installDir":"d","executablePath":"e","installedAt":"t"})");
  EXPECT_EQ(json::write_compact(result("get_installed_game", R"({"installDir":")" + (home / "game").string() + R"("})")),
            R"({"appId":"a","channel":"c","version":"1","buildNumber":3,"installDir":"d","executablePath":"e","installedAt":"t"})");
}

TEST_F(RealCommands, DeveloperToolsFindTheirPrograms) {
  write_script(home / "bin/p4", "echo 'Rev. P4/LINUX26X86_64/2026.1'");
  EXPECT_EQ(json::write_compact(result("p4_check_installed")), R"([true,"Rev. P4/LINUX26X86_64/2026.1\n"])");

  write_file(home / "ws/game/project.godot", "");
  EXPECT_EQ(json::write_compact(result("scan_workspace_projects",
                                       R"({"rootDir":")" + (home / "ws").string() + R"(","engineType":"godot"})")),
            R"(["game/project.godot"])");

  write_file(home / "Game.uproject", R"({"EngineAssociation":"5.3"})");
  EXPECT_EQ(json::write_compact(result("get_uproject_engine",
                                       R"({"uprojectPath":")" + (home / "Game.uproject").string() + R"("})")),
            R"("5.3")");

  write_script(home / "tools/kvsc", "echo 'kvsc 0.1.0'");
  json::Value status =
      result("kvsc_check_status", R"({"customCliPath":")" + (home / "tools/kvsc").string() + R"("})");
  EXPECT_EQ(*status.find("isCliInstalled")->as_bool(), true);
  EXPECT_EQ(*status.find("cliVersion")->as_string(), "kvsc 0.1.0");
}

TEST_F(RealCommands, LaunchedGamesAreWatchedUntilTheyExit) {
  const auto game = write_script(home / "games/run.sh", "exit 0");
  desktop::Reply launched = call("launch_game", R"({"executablePath":")" + game.string() +
                                                    R"(","workingDir":"","extraArgs":[],"appId":"vantrel"})");
  ASSERT_TRUE(launched.ok) << launched.json;
  const std::string expected = R"({"appId":"vantrel","pid":)" + launched.json + "}";
  EXPECT_TRUE(app->wait_for([&](const std::vector<testing::RecordedEvent>& events) {
    return std::ranges::any_of(events, [&](const auto& e) { return e.name == "game-process-exited" && e.payload == expected; });
  }));
}

TEST_F(RealCommands, PackagesInstallFromTheirAddress) {
  test::HttpStub stub;
  std::filesystem::create_directories(home / "served");
  test::write_zip(home / "served/vantrel-build-1024.zip", {{"Binaries/Linux/vantrel-game", "#!/bin/sh\n"}});
  stub.serve_folder("/packages/", home / "served");
  // Texts longer than the inline buffer of a string, as real ones are.
  const std::string install_dir = (home / "data/TovrenGames/Games/vantrel").string();
  desktop::Reply installed =
      call("download_package", R"({"appId":"vantrel-prototype","channel":"release-candidate","url":")" +
                                   stub.url("/packages/vantrel-build-1024.zip") +
                                   R"(","version":"1.0.24-release-candidate","buildNumber":1024,"installDir":")" +
                                   install_dir + R"(","executableRelPath":"Binaries/Linux/vantrel-game"})");
  ASSERT_TRUE(installed.ok) << installed.json;
  json::Value record = *json::parse(installed.json);
  EXPECT_EQ(*record.find("executablePath")->as_string(), install_dir + "/Binaries/Linux/vantrel-game");
  EXPECT_TRUE(std::filesystem::exists(install_dir + "/Binaries/Linux/vantrel-game"));
  EXPECT_EQ(app->events_named("package-progress").back().payload.find(R"("stage":"finished")") != std::string::npos, true);
}

TEST_F(RealCommands, SecretNamesOutsideTheListAreRefused) {
  desktop::Reply refused = call("get_secret", R"({"name":"password"})");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.json, R"("Unknown secret name: password")");
}

}  // namespace
}  // namespace tovren::lib
