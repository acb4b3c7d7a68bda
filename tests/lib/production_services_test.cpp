// The commands as the page calls them, answered by the launcher's real bodies: one or two
// calls per family, to catch wiring faults (an argument handed to the wrong parameter, a result
// written in the wrong form) that the body's own tests and the fake-backed dispatcher tests
// cannot see.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <thread>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "lib/command_layer.hpp"
#include "local_server/route_once.hpp"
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

  std::future<desktop::Reply> send(std::string name, std::string args = "{}") {
    auto promise = std::make_shared<std::promise<desktop::Reply>>();
    auto future = promise->get_future();
    desktop::Invocation invocation{
        std::move(name), *json::parse(args),
        desktop::Responder([promise](desktop::Reply r) { promise->set_value(std::move(r)); }), app};
    EXPECT_TRUE(layer.dispatch(invocation));
    return future;
  }
  desktop::Reply call(std::string name, std::string args = "{}") {
    auto future = send(std::move(name), std::move(args));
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

// The game is told its key and belongs to Pat's sign-in; Dana's sign-in does not adopt it, and
// once it has exited nothing of Pat's is left running.
TEST_F(RealCommands, ALaunchedGamePlaysAsTheAccountItStartedUnder) {
  using Standing = local_server::GameAccounts::Standing;
  ASSERT_TRUE(call("set_local_server_user_profile", R"({"userId":"pat","displayName":"Pat","email":null})").ok);
  const auto game = write_script(home / "games/run.sh",
                                 "printf %s \"$TOVREN_LAUNCHER_GAME_KEY\" > \"$(dirname \"$0\")/key.tmp\"\n"
                                 "mv \"$(dirname \"$0\")/key.tmp\" \"$(dirname \"$0\")/key\"\n"
                                 "while [ ! -e \"$(dirname \"$0\")/stop\" ]; do sleep 0.02; done\n");
  desktop::Reply launched = call("launch_game", R"({"executablePath":")" + game.string() +
                                                    R"(","workingDir":"","extraArgs":[],"appId":"vantrel"})");
  ASSERT_TRUE(launched.ok) << launched.json;
  const auto key_file = home / "games/key";
  for (int i = 0; i < 500 && !std::filesystem::exists(key_file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string key = platform::testing::read_file(key_file);
  ASSERT_EQ(key.size(), 32u);
  auto& games = *layer.state().games;
  EXPECT_EQ(games.admit(key).first, Standing::current);

  ASSERT_TRUE(call("set_local_server_user_profile", R"({"userId":"dana","displayName":"Dana","email":null})").ok);
  EXPECT_EQ(games.admit(key).first, Standing::signed_out);
  EXPECT_EQ(games.admit(std::nullopt).first, Standing::key_needed);

  write_file(home / "games/stop", "");
  ASSERT_TRUE(app->wait_for([](const std::vector<testing::RecordedEvent>& events) {
    return std::ranges::any_of(events, [](const auto& e) { return e.name == "game-process-exited"; });
  }));
  EXPECT_EQ(games.admit(std::nullopt).first, Standing::current);
  EXPECT_EQ(games.admit(key).first, Standing::signed_out);
}

// A project the hub runs is given a key in its environment, which the game server answers as
// Pat's while Pat stays signed in and refuses once Pat has signed out; a request without a key
// may be one of its own programs', and is refused until it exits.
TEST_F(RealCommands, AProgramTheHubStartedCountsAsRunningUnderItsAccount) {
  using local_server::test::route_once;
  const local_server::RouteReply signed_out{std::string(local_server::SIGNED_OUT_STATUS),
                                            std::string(local_server::SIGNED_OUT_BODY)};
  const local_server::RouteReply key_needed{std::string(local_server::SIGNED_OUT_STATUS),
                                            std::string(local_server::KEY_NEEDED_BODY)};
  const local_server::RouteReply pat{"200 OK", R"({"userId":"pat","displayName":"Pat","email":null})"};
  ASSERT_TRUE(call("set_local_server_user_profile", R"({"userId":"pat","displayName":"Pat","email":null})").ok);
  std::filesystem::create_directories(home / "project");
  desktop::Reply launched = call(
      "launch_custom",
      R"({"workingDir":")" + (home / "project").string() +
          R"(","launchCommand":"printf %s \"$TOVREN_LAUNCHER_GAME_KEY\" > key.tmp; mv key.tmp key; while [ ! -e stop ]; do sleep 0.02; done","extraArgs":[],"appId":"vantrel","userId":"pat"})");
  ASSERT_TRUE(launched.ok) << launched.json;
  const auto key_file = home / "project/key";
  for (int i = 0; i < 500 && !std::filesystem::exists(key_file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string key = platform::testing::read_file(key_file);
  ASSERT_EQ(key.size(), 32u);
  auto& state = layer.state();
  EXPECT_EQ(route_once("GET", "/api/profile", "", app, state, key), pat);
  EXPECT_EQ(route_once("GET", "/api/profile", "", app, state), pat);

  ASSERT_TRUE(call("set_local_server_user_profile", R"({"userId":null,"displayName":null,"email":null})").ok);
  EXPECT_EQ(route_once("GET", "/api/profile", "", app, state, key), signed_out);
  EXPECT_EQ(route_once("GET", "/api/profile", "", app, state), key_needed);

  write_file(home / "project/stop", "");
  ASSERT_TRUE(app->wait_for([](const std::vector<testing::RecordedEvent>& events) {
    return std::ranges::any_of(events, [](const auto& e) { return e.name == "game-process-exited"; });
  }));
  EXPECT_EQ(route_once("GET", "/api/profile", "", app, state).status, "200 OK");
  EXPECT_EQ(route_once("GET", "/api/profile", "", app, state, key), signed_out);

  // A launch that starts nothing leaves nothing running.
  ASSERT_TRUE(call("set_local_server_user_profile", R"({"userId":"pat","displayName":"Pat","email":null})").ok);
  ASSERT_FALSE(call("launch_custom", R"({"workingDir":")" + (home / "missing").string() +
                                         R"(","launchCommand":"true","extraArgs":[]})").ok);
  ASSERT_TRUE(call("set_local_server_user_profile", R"({"userId":"dana","displayName":"Dana","email":null})").ok);
  EXPECT_EQ(route_once("GET", "/api/profile", "", app, state).status, "200 OK");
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


// A settings.json whose read never ends (a FIFO here; a hung network home does the same) holds
// the calls that need it, and only those: more of them than the runtime has workers, and the
// install, the notification, the tool check and the keyring still answer meanwhile.
TEST_F(RealCommands, AStalledSettingsFileHoldsOnlyTheCallsThatNeedIt) {
  ScopedEnv no_keyring{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home / "no-bus").string()};
  const auto settings_file = home / "config/TovrenGames/settings.json";
  std::filesystem::create_directories(settings_file.parent_path());
  ASSERT_EQ(::mkfifo(settings_file.c_str(), 0600), 0);
  // However the test ends, the stalled reads are ended too, or the runtime could not stop.
  struct Unstall {
    std::filesystem::path fifo;
    ~Unstall() {
      for (int i = 0; i < 500 && std::filesystem::is_fifo(fifo); ++i) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        ::usleep(10000);
      }
    }
  } unstall{settings_file};
  std::vector<std::future<desktop::Reply>> stalled;
  for (int i = 0; i < 8; ++i) stalled.push_back(send("get_launcher_settings"));
  stalled.push_back(send("get_app_states"));

  write_script(home / "bin/p4", "echo 'Rev. P4/LINUX26X86_64/2026.1'");
  write_script(home / "bin/notify-send", "exit 0");
  test::HttpStub stub;
  std::filesystem::create_directories(home / "served");
  test::write_zip(home / "served/game.zip", {{"bin/game", "#!/bin/sh\n"}});
  stub.serve_folder("/packages/", home / "served");
  const std::string install_dir = (home / "data/TovrenGames/Games/vantrel").string();
  struct Case {
    std::string command;
    std::string args;
  };
  const std::vector<Case> others = {
      {"download_package", R"({"appId":"vantrel","channel":"stable","url":")" + stub.url("/packages/game.zip") +
                               R"(","version":"1","buildNumber":1,"installDir":")" + install_dir +
                               R"(","executableRelPath":"bin/game"})"},
      {"send_desktop_notification", R"({"title":"Build ready","body":"Vantrel 1.0"})"},
      {"p4_check_installed", "{}"},
      {"get_secret", R"({"name":"web_api_token"})"},
      {"get_installed_game", R"({"installDir":")" + install_dir + R"("})"},
  };
  for (const auto& other : others) {
    auto reply = send(other.command, other.args);
    ASSERT_EQ(reply.wait_for(std::chrono::seconds(20)), std::future_status::ready) << other.command;
    const desktop::Reply answer = reply.get();
    EXPECT_TRUE(answer.ok) << other.command << ": " << answer.json;
  }
  for (auto& call : stalled) EXPECT_EQ(call.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  // A writer that opens and closes the FIFO ends the stalled read; the calls are answered.
  const int writer = ::open(settings_file.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ::close(writer);
  for (auto& call : stalled) {
    ASSERT_EQ(call.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(call.get().ok);
  }
}

}  // namespace
}  // namespace tovren::lib
