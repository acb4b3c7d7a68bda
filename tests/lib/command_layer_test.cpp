/*
 * Sends page commands through the real command layer to fake services and checks the replies. A
 * call carries a name, a body and a responder; dispatch says whether the name is known, and the
 * reply arrives through a promise, possibly from another thread. The fake notes the arguments that
 * reached a body, so a test can check decoding from both ends, by the reply and by the last note.
 * The remaining tests cover failing bodies, the shared local server state, concurrent calls and
 * the command table.
 */
#include "lib/command_layer.hpp"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "lib/command_table.hpp"
#include "support/recording_app.hpp"

namespace tovren::lib {
namespace {

// Records which body ran with what, answers with fixed results, and throws for the bodies
// named in `faulty` so the job-failure answers can be seen.
class FakeServices : public CommandServices {
 public:
  // Read without the lock, so a test has to fill it before it sends the first call that could run
  // a body.
  std::set<std::string> faulty;

  // Returns a copy made under the lock, so the caller can look at it while other bodies still add
  // notes. Tests read back() after the reply, when the note of that call is already in place.
  std::vector<std::string> calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }

  // All nine fields go into the note, separated by "|", so an argument decoded into the wrong
  // field moves visibly. The path "missing" is the agreed trigger for a failing launch.
  LaunchOutcome launch_game(const desktop::AppHandlePtr&, launch::LaunchRequest a) override {
    log("launch_game", a.executable_path + "|" + a.working_dir + "|" + join(a.extra_args) + "|" + opt(a.app_id) +
                           "|" + opt(a.user_id) + "|" + opt(a.display_name) + "|" + opt(a.email) + "|" +
                           opt(a.session_id) + "|" + opt(a.install_dir));
    if (a.executable_path == "missing") return std::unexpected("Executable not found at: missing");
    return 4242u;
  }
  LaunchOutcome launch_godot(const desktop::AppHandlePtr&, engines::GodotLaunchRequest a) override {
    log("launch_godot", a.godot_exe + "|" + a.project_dir + "|" + join(a.extra_args));
    return 7u;
  }
  LaunchOutcome launch_unreal(const desktop::AppHandlePtr&, engines::UnrealLaunchRequest a) override {
    log("launch_unreal", a.editor_path + "|" + a.uproject_path + "|" + opt(a.app_id));
    return 8u;
  }
  LaunchOutcome launch_custom(const desktop::AppHandlePtr&, engines::CustomLaunchRequest a) override {
    log("launch_custom", a.working_dir + "|" + a.launch_command);
    return 9u;
  }
  json::Value get_installed_game(const std::string& dir) override {
    log("get_installed_game", dir);
    return nullptr;
  }
  json::Value load_settings() override {
    log("load_settings", "");
    return json::object({{"theme", "dark"}});
  }
  std::expected<void, std::string> save_settings(const settings::LauncherSettings& s) override {
    log("save_settings", s.theme);
    return {};
  }
  json::Value load_app_states() override {
    log("load_app_states", "");
    return json::Object{};
  }
  std::expected<void, std::string> save_app_state(const std::string& id, const settings::AppLocalState& s) override {
    log("save_app_state", id + "|" + s.app_id);
    return {};
  }
  // The coroutine takes the request by value so that it lives in the coroutine's own frame. With a
  // reference, the caller's object could be gone when the body runs.
  asio::awaitable<Outcome> download_package(desktop::AppHandlePtr, runtime::TaskRuntime&,
                                            packages::DownloadRequest a) override {
    log("download_package", a.app_id + "|" + std::to_string(a.build_number) + "|" + opt(a.sha256) + "|" + opt(a.size_bytes));
    co_return json::object({{"appId", a.app_id}});
  }
  // Only the address "ok" succeeds. A success has no value to return, which lets the tests see
  // what the layer does when there is nothing to report.
  asio::awaitable<std::expected<void, std::string>> apply_launcher_update(desktop::AppHandlePtr, runtime::TaskRuntime&,
                                                                          updater::UpdateRequest request) override {
    const std::string& url = request.download_url;
    log("apply_launcher_update", url + "|" + opt(request.sha256) + "|" + opt(request.size_bytes));
    if (url == "ok") co_return std::expected<void, std::string>();
    co_return std::unexpected("Network request failed: x");
  }
  std::expected<void, std::string> send_desktop_notification(const desktop::AppHandlePtr&, std::string t,
                                                             std::string b) override {
    log("send_desktop_notification", t + "|" + b);
    return {};
  }
  std::pair<bool, std::string> p4_check_installed() override {
    log("p4_check_installed", "");
    return {true, "P4/LINUX"};
  }
  Outcome p4_test_connection(std::string port, std::string user) override {
    log("p4_test_connection", port + "|" + user);
    return json::object({{"isInstalled", true}});
  }
  Outcome p4_login(std::string port, std::string user, std::string) override {
    log("p4_login", port + "|" + user);  // never the password
    return std::unexpected("Login failed: bad password");
  }
  Outcome p4_list_workspaces(std::string port, std::string user) override {
    log("p4_list_workspaces", port + "|" + user);
    return json::Array{};
  }
  // Notes just the depot path and the limit. The limit is a full u64, so the highest value can be
  // passed through.
  Outcome p4_get_changelists(std::string, std::string, std::string, std::string depot, std::uint64_t limit) override {
    log("p4_get_changelists", depot + "|" + std::to_string(limit));
    return json::Array{};
  }
  std::expected<void, std::string> p4_sync_project(desktop::AppHandlePtr, std::string app_id, std::string,
                                                   std::string, std::string,
                                                   std::optional<std::string> path) override {
    log("p4_sync_project", app_id + "|" + opt(path));
    return {};
  }
  json::Value detect_unreal_engines() override { return logged("detect_unreal_engines", json::Array{1}); }
  json::Value detect_godot_engines(std::optional<std::string> path) override {
    return logged("detect_godot_engines", json::Array{opt(path)});
  }
  json::Value scan_workspace_projects(std::string root, std::string) override {
    return logged("scan_workspace_projects", json::Array{root});
  }
  Outcome get_uproject_engine(std::string path) override { return logged("get_uproject_engine", json::Value(path)); }
  json::Value kvsc_check_status(std::optional<std::string>, std::optional<std::string>) override {
    return logged("kvsc_check_status", json::object({{"isCliInstalled", true}}));
  }
  Outcome kvsc_get_info(std::string dir, std::optional<std::string>) override {
    return logged("kvsc_get_info", json::Value(dir));
  }
  // Answers with the revision itself, or null without one, so the reply alone shows how an
  // optional number was decoded.
  Outcome kvsc_sync(std::string, std::optional<std::int64_t> rev, std::optional<std::string>) override {
    return logged("kvsc_sync", rev ? json::Value(*rev) : json::Value());
  }
  // Echoes the limit, which makes the default visible in the reply: a call without a limit answers
  // 20.
  Outcome kvsc_get_changes(std::string, std::uint64_t limit, std::optional<std::string>) override {
    return logged("kvsc_get_changes", json::Value(limit));
  }
  std::expected<void, std::string> kvsc_launch_godot(std::string dir, std::optional<std::string>) override {
    logged("kvsc_launch_godot", json::Value(dir));
    return {};
  }
  std::expected<void, std::string> kvsc_launch_gui(std::optional<std::string> dir,
                                                   std::optional<std::string>) override {
    logged("kvsc_launch_gui", json::Value(opt(dir)));
    return {};
  }
  Outcome get_secret(std::string name) override { return logged("get_secret", json::Value(name)); }
  // The value parameter has no name and is left out of the note, as the password is in p4_login.
  std::expected<void, std::string> set_secret(std::string name, std::string) override {
    logged("set_secret", json::Value(name));
    return {};
  }
  std::expected<void, std::string> delete_secret(std::string name) override {
    logged("delete_secret", json::Value(name));
    return {};
  }

 private:
  static std::string opt(const std::optional<std::string>& v) { return v ? *v : "<none>"; }
  static std::string opt(const std::optional<std::uint64_t>& v) { return v ? std::to_string(*v) : "<none>"; }
  static std::string join(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
    return "[" + out + "]";
  }
  // The note is written before the throw, so a faulty body still appears in calls(). Throwing
  // here, ahead of any result, makes each method that logs fail in the same way.
  void log(const std::string& name, const std::string& detail) {
    {
      std::lock_guard lock(m_mutex);
      m_calls.push_back(name + ":" + detail);
    }
    if (faulty.contains(name)) throw std::runtime_error("boom");
  }
  // For bodies whose result repeats their input: the result doubles as the detail of the note. A
  // faulty name throws inside log, so the result is not returned.
  json::Value logged(const std::string& name, json::Value result) {
    log(name, json::write_compact(result));
    return result;
  }

  // Mutable because calls() is const and still has to lock.
  mutable std::mutex m_mutex;
  std::vector<std::string> m_calls;
};

// What came back from one call. The json is kept as raw text, so comparisons also cover key order
// and escaping; for a name the layer does not know, handled is false and the text stays empty.
struct Answer {
  bool handled = true;
  bool ok = false;
  std::string json;
  bool operator==(const Answer&) const = default;
};

// Lets a failed comparison print the answer in readable form.
std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << (a.handled ? (a.ok ? "ok " : "err ") : "not handled ") << a.json;
}

Answer ok(std::string json) { return {true, true, std::move(json)}; }
// Error texts travel as JSON strings, so the plain message is quoted and escaped here before it is
// compared.
Answer err(std::string text) { return {true, false, json::string_literal(text)}; }

class CommandLayerTest : public ::testing::Test {
 protected:
  // Shared with the layer, so a test can set faulty names and read the notes while the layer uses
  // the same object. It has to be declared before layer, whose initialiser takes it.
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  std::shared_ptr<testing::RecordingApp> app = std::make_shared<testing::RecordingApp>();
  CommandLayer layer{local_server::new_local_server_state(), services, 2};

  // Sends one call; `args` is JSON text, or raw bytes when `bytes` is set.
  std::future<desktop::Reply> send(std::string name, std::string args, bool bytes = false, bool* handled = nullptr) {
    // Held through the responder only, once this function has returned. If the layer drops the
    // responder without replying, the promise dies unfulfilled and the future reports a broken
    // promise instead of waiting for ever.
    auto promise = std::make_shared<std::promise<desktop::Reply>>();
    auto future = promise->get_future();
    desktop::ArgumentBody body = desktop::BytesPayload{args};
    if (!bytes) {
      auto parsed = json::parse(args);
      // A typing error in a test's JSON is marked as a failure here, and the call goes on with
      // null, so the bad text is named in the output.
      EXPECT_TRUE(parsed) << args;
      body = parsed ? *parsed : json::Value();
    }
    desktop::Invocation call{std::move(name), std::move(body),
                             desktop::Responder([promise](desktop::Reply r) { promise->set_value(r); }), app};
    const bool was_handled = layer.dispatch(call);
    if (handled) *handled = was_handled;
    return future;
  }

  Answer call(std::string name, std::string args = "{}", bool bytes = false) {
    bool handled = false;
    auto future = send(name, std::move(args), bytes, &handled);
    // An unknown name gets no reply, so waiting for the future would be wrong here.
    if (!handled) return Answer{false, false, ""};
    // The limit of ten seconds turns a lost reply into an ordinary mismatch instead of a test that
    // hangs.
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return Answer{true, false, "<no reply>"};
    desktop::Reply r = future.get();
    return Answer{true, r.ok, r.json};
  }
};

// Names must match in full: another case, a trailing blank, a mere prefix and the empty name are
// all left unhandled. The last line shows that the correct spelling does work.
TEST_F(CommandLayerTest, RecognisesExactlyTheCommandNames) {
  EXPECT_EQ(call("Get_launcher_settings").handled, false);
  EXPECT_EQ(call("get_launcher_settings ").handled, false);
  EXPECT_EQ(call("get_launcher").handled, false);
  EXPECT_EQ(call("").handled, false);
  EXPECT_EQ(call("get_launcher_settings"), ok(R"({"theme":"dark"})"));
}

TEST_F(CommandLayerTest, DecodesArgumentsByTheRules) {
  struct Case {
    std::string command;
    std::string args;
    Answer answer;
  };
  const std::string launch_ok = R"({"executablePath":"/g","workingDir":"","extraArgs":[]})";
  // A body that is no object, such as a list or a string, has no keys, so it fails like {} with
  // the first required key. A key that is present with null is a type error for a required
  // argument but means absent for an optional one. Limits are unsigned: -1 is refused, while 0 and
  // 18446744073709551615 pass. The build number is signed: -9223372036854775808 passes and
  // 9223372036854775808, one above the highest i64, does not. Errors inside a record, such as the
  // state without an appId, name the argument first and the field after it.
  const std::vector<Case> cases = {
      {"launch_game", "{}",
       err("invalid args `executablePath` for command `launch_game`: command launch_game missing required key "
           "executablePath")},
      {"launch_game", R"({"workingDir":"w"})",
       err("invalid args `executablePath` for command `launch_game`: command launch_game missing required key "
           "executablePath")},
      {"launch_game", R"({"executablePath":"/g","workingDir":"w"})",
       err("invalid args `extraArgs` for command `launch_game`: command launch_game missing required key extraArgs")},
      {"launch_game", R"({"executablePath":"/g","workingDir":"w","extraArgs":null})",
       err("invalid args `extraArgs` for command `launch_game`: invalid type: null, expected a sequence")},
      {"launch_game", R"({"executablePath":"/g","workingDir":"w","extraArgs":[1]})",
       err("invalid args `extraArgs` for command `launch_game`: invalid type: integer `1`, expected a string")},
      {"launch_game", R"({"executablePath":5,"workingDir":"w","extraArgs":[]})",
       err("invalid args `executablePath` for command `launch_game`: invalid type: integer `5`, expected a string")},
      {"launch_game", R"({"executablePath":null,"workingDir":"w","extraArgs":[]})",
       err("invalid args `executablePath` for command `launch_game`: invalid type: null, expected a string")},
      {"launch_game", R"({"executablePath":"/g","workingDir":"","extraArgs":[],"appId":5})",
       err("invalid args `appId` for command `launch_game`: invalid type: integer `5`, expected a string")},
      {"launch_game", launch_ok, ok("4242")},
      {"launch_game", R"({"executablePath":"missing","workingDir":"","extraArgs":[]})",
       err("Executable not found at: missing")},
      {"launch_game", R"(["/g","",[]])",
       err("invalid args `executablePath` for command `launch_game`: command launch_game missing required key "
           "executablePath")},
      {"launch_game", R"("text")",
       err("invalid args `executablePath` for command `launch_game`: command launch_game missing required key "
           "executablePath")},
      {"p4_get_changelists", R"({"port":"p","user":"u","client":"c","depotPath":"//d","limit":-1})",
       err("invalid args `limit` for command `p4_get_changelists`: invalid value: integer `-1`, expected u64")},
      {"p4_get_changelists", R"({"port":"p","user":"u","client":"c","depotPath":"//d","limit":2.5})",
       err("invalid args `limit` for command `p4_get_changelists`: invalid type: floating point `2.5`, expected u64")},
      {"p4_get_changelists", R"({"port":"p","user":"u","client":"c","depotPath":"//d","limit":0})", ok("[]")},
      {"p4_get_changelists",
       R"({"port":"p","user":"u","client":"c","depotPath":"//d","limit":18446744073709551615})", ok("[]")},
      {"download_package",
       R"({"appId":"a","channel":"c","url":"u","version":"v","buildNumber":9223372036854775808,"installDir":"d","executableRelPath":"e"})",
       err("invalid args `buildNumber` for command `download_package`: invalid value: integer `9223372036854775808`, "
           "expected i64")},
      {"download_package",
       R"({"appId":"a","channel":"c","url":"u","version":"v","buildNumber":-9223372036854775808,"installDir":"d","executableRelPath":"e"})",
       ok(R"({"appId":"a"})")},
      {"kvsc_sync", R"({"dir":"d","revision":"3"})",
       err("invalid args `revision` for command `kvsc_sync`: invalid type: string \"3\", expected i64")},
      {"kvsc_sync", R"({"dir":"d","revision":null})", ok("null")},
      {"kvsc_get_changes", R"({"dir":"d"})", ok("20")},
      {"kvsc_get_changes", R"({"dir":"d","limit":null})", ok("20")},
      {"kvsc_get_changes", R"({"dir":"d","limit":0})", ok("0")},
      {"kvsc_launch_gui", R"({})", ok("null")},
      {"kvsc_launch_godot", R"({})",
       err("invalid args `dir` for command `kvsc_launch_godot`: command kvsc_launch_godot missing required key dir")},
      {"update_app_state", R"({"appId":"a","state":{}})",
       err("invalid args `state` for command `update_app_state`: missing field `appId`")},
      {"update_app_state", R"({"appId":"a","state":null})",
       err("invalid args `state` for command `update_app_state`: invalid type: null, expected struct AppLocalState")},
      {"update_app_state", R"({"appId":"a","state":{"appId":"b"}})", ok("null")},
      {"update_launcher_settings", R"({"settings":{}})",
       err("invalid args `settings` for command `update_launcher_settings`: missing field `p4Port`")},
      {"p4_login", R"({"port":"p","user":"u","password":"x"})", err("Login failed: bad password")},
      {"get_installed_game", R"({"installDir":""})", ok("null")},
      {"set_pending_join_session", R"({"appId":"a"})",
       err("invalid args `sessionId` for command `set_pending_join_session`: command set_pending_join_session missing "
           "required key sessionId")},
  };
  // The answers alone are compared, so a wrong command body with the same reply would pass; what
  // the bodies receive is checked further down.
  for (const auto& c : cases) EXPECT_EQ(call(c.command, c.args), c.answer) << c.command << " " << c.args;
}

TEST_F(CommandLayerTest, ByteBodiesFailEveryCommandThatTakesArguments) {
  EXPECT_EQ(call("launch_game", "raw", true),
            err("invalid args `executablePath` for command `launch_game`: command launch_game expected a value for key "
                "executablePath but the IPC call used a bytes payload"));
  // The folder is optional and {} would do, yet a byte body fails, because the error concerns the
  // kind of body and not a missing key.
  EXPECT_EQ(call("kvsc_launch_gui", "raw", true),
            err("invalid args `dir` for command `kvsc_launch_gui`: command kvsc_launch_gui expected a value for key dir "
                "but the IPC call used a bytes payload"));
  // Commands without arguments never look at the body, so raw bytes do them no harm.
  EXPECT_EQ(call("get_launcher_settings", "raw", true), ok(R"({"theme":"dark"})"));
  EXPECT_EQ(call("get_app_states", "raw", true), ok("{}"));
  EXPECT_EQ(call("p4_check_installed", "raw", true), ok(R"([true,"P4/LINUX"])"));
  EXPECT_EQ(call("detect_unreal_engines", "raw", true), ok("[1]"));
}

TEST_F(CommandLayerTest, ArgumentsReachTheBodyUnchanged) {
  ASSERT_EQ(call("launch_game",
                 R"({"executablePath":"/g","workingDir":"","extraArgs":["-a","b c"],"appId":"","userId":null,"x":1,"email":"e@x","sessionId":"s-42"})"),
            ok("4242"));
  EXPECT_EQ(services->calls().back(), "launch_game:/g||[-a,b c]||<none>|<none>|e@x|s-42|<none>");
  // The install folder is the last field of the note. The launch uses it to bound what may run, so
  // losing it here would go unnoticed by the page.
  ASSERT_EQ(call("launch_game", R"({"executablePath":"/g/a","workingDir":"/g","extraArgs":[],"installDir":"/g"})"),
            ok("4242"));
  EXPECT_EQ(services->calls().back(), "launch_game:/g/a|/g|[]|<none>|<none>|<none>|<none>|<none>|/g");
  ASSERT_EQ(call("p4_sync_project", R"({"appId":"t","port":"p","user":"u","client":"c"})"), ok("null"));
  EXPECT_EQ(services->calls().back(), "p4_sync_project:t|<none>");
  // The required keys without braces, so that each call below can append its own optional ones.
  const std::string package = R"("appId":"a","channel":"c","url":"u","version":"v","buildNumber":7,"installDir":"d","executableRelPath":"e")";
  ASSERT_EQ(call("download_package", "{" + package + R"(,"sha256":"ab","sizeBytes":3145728})"), ok(R"({"appId":"a"})"));
  EXPECT_EQ(services->calls().back(), "download_package:a|7|ab|3145728") << "the catalogue's size bounds the download";
  // An explicit null size arrives as no size, the same as a key that was left out.
  ASSERT_EQ(call("download_package", "{" + package + R"(,"sizeBytes":null})"), ok(R"({"appId":"a"})"));
  EXPECT_EQ(services->calls().back(), "download_package:a|7|<none>|<none>");
  // A size that is present but unusable is an error; it is not treated as absent.
  EXPECT_EQ(call("download_package", "{" + package + R"(,"sizeBytes":2.5})"),
            err("invalid args `sizeBytes` for command `download_package`: invalid type: floating point `2.5`, expected u64"));
}

TEST_F(CommandLayerTest, JobFailuresAnswerPerCommand) {
  // Set before the first call, as the bodies read this set without a lock.
  services->faulty = {"p4_check_installed", "detect_unreal_engines", "detect_godot_engines",
                      "scan_workspace_projects", "kvsc_check_status", "p4_test_connection", "load_settings"};
  // A body that throws does not always give an error reply. The installed check, the engine and
  // project searches and the client status answer with an empty or negative result in their normal
  // shape, so the page can handle it like any other.
  EXPECT_EQ(call("p4_check_installed"), ok(R"([false,"Task failed"])"));
  EXPECT_EQ(call("detect_unreal_engines"), ok("[]"));
  EXPECT_EQ(call("detect_godot_engines"), ok("[]"));
  EXPECT_EQ(call("scan_workspace_projects", R"({"rootDir":"r","engineType":"godot"})"), ok("[]"));
  EXPECT_EQ(call("kvsc_check_status"),
            ok(R"({"isCliInstalled":false,"cliPath":null,"cliVersion":null,"isGuiInstalled":false,"guiPath":null})"));
  // These two have no such fallback and pass the failure on as an error text. One hands its work
  // to a service with its own error result, the other returns plain settings; both end up with the
  // same form of message.
  for (auto [command, args] : std::vector<std::pair<std::string, std::string>>{
           {"p4_test_connection", R"({"port":"p","user":"u"})"}, {"get_launcher_settings", "{}"}}) {
    Answer answer = call(command, args);
    EXPECT_FALSE(answer.ok) << command;
    // The text is raw JSON, hence the leading quote and the escaped quotes around boom. Only the
    // beginning and end are compared, which leaves the middle of the message free to vary.
    EXPECT_TRUE(answer.json.starts_with("\"task ")) << answer.json;
    EXPECT_TRUE(answer.json.ends_with("panicked with message \\\"boom\\\"\"")) << answer.json;
  }
}

TEST_F(CommandLayerTest, SelfUpdateAnswersOnlyOnFailure) {
  EXPECT_EQ(call("apply_launcher_update", R"({"downloadUrl":"bad","targetVersion":"1"})"),
            err("Network request failed: x"));
  EXPECT_EQ(services->calls().back(), "apply_launcher_update:bad|<none>|<none>");
  EXPECT_EQ(call("apply_launcher_update", R"({"downloadUrl":"bad","targetVersion":"1","sha256":"ab12"})"),
            err("Network request failed: x"));
  EXPECT_EQ(services->calls().back(), "apply_launcher_update:bad|ab12|<none>") << "the release's checksum reaches the update";
  EXPECT_EQ(call("apply_launcher_update", R"({"downloadUrl":"bad","targetVersion":"1","sha256":null,"sizeBytes":3145728})"),
            err("Network request failed: x"));
  EXPECT_EQ(services->calls().back(), "apply_launcher_update:bad|<none>|3145728") << "the release's size bounds the update";
  EXPECT_EQ(call("apply_launcher_update", R"({"downloadUrl":"bad","targetVersion":"1","sizeBytes":-1})"),
            err("invalid args `sizeBytes` for command `apply_launcher_update`: invalid value: integer `-1`, expected u64"));
  // Uses the address that would succeed, so the error can only come from the decoding, which stops
  // the call before the update starts.
  EXPECT_EQ(call("apply_launcher_update", R"({"downloadUrl":"ok"})"),
            err("invalid args `targetVersion` for command `apply_launcher_update`: command apply_launcher_update "
                "missing required key targetVersion"));
  // Sent without the helper call(), whose get() would throw the broken promise out of the test.
  auto pending = send("apply_launcher_update", R"({"downloadUrl":"ok","targetVersion":"1"})");
  // Ready here means the future has an outcome, not that a reply came; the next line tells the two
  // apart.
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::ready)
      << "the responder is released without a reply";
  EXPECT_THROW(pending.get(), std::future_error);
}

TEST_F(CommandLayerTest, SettersFillTheSharedState) {
  auto& state = layer.state();
  ASSERT_EQ(call("set_local_server_auth", R"({"token":"t1","apiUrl":"https://a/api"})"), ok("null"));
  // Without an apiUrl the stored address stays. A null does not clear it either, whereas a null
  // token does clear the token.
  ASSERT_EQ(call("set_local_server_auth", R"({"token":"t2"})"), ok("null"));
  EXPECT_EQ(state.auth_token.copy(), std::optional<std::string>("t2"));
  EXPECT_EQ(state.api_url.copy(), std::optional<std::string>("https://a/api"));
  ASSERT_EQ(call("set_local_server_auth", R"({"token":null,"apiUrl":null})"), ok("null"));
  EXPECT_EQ(state.auth_token.copy(), std::nullopt);
  EXPECT_EQ(state.api_url.copy(), std::optional<std::string>("https://a/api")) << "never cleared";

  ASSERT_EQ(call("set_local_server_user_profile", R"({"userId":"u","email":"e"})"), ok("null"));
  // The profile is replaced as a whole: an empty call wipes the user id and e-mail that the call
  // before had set.
  ASSERT_EQ(call("set_local_server_user_profile", "{}"), ok("null"));
  auto profile = state.user_profile.copy();
  EXPECT_EQ(profile.user_id, std::nullopt);
  EXPECT_EQ(profile.email, std::nullopt);

  ASSERT_EQ(call("set_pending_join_session", R"({"sessionId":"","appId":"a"})"), ok("null"));
  // The missing sessionId is found while decoding, so the pending session of the line above must
  // still be there. The empty session id was accepted, since only an absent one is an error.
  ASSERT_FALSE(call("set_pending_join_session", "{}").ok);
  auto pending = state.pending_join.take();
  ASSERT_TRUE(pending.has_value()) << "a failed call leaves the slot as it was";
  EXPECT_EQ(pending->session_id, "");
  EXPECT_EQ(pending->app_id, std::optional<std::string>("a"));
}

TEST_F(CommandLayerTest, ConcurrentCallsOfOneCommandAreAllAnswered) {
  std::vector<std::future<desktop::Reply>> replies;
  for (int i = 0; i < 32; ++i) {
    // Each call has its own rootDir, from r0 to r31, and the fake returns it, so no two correct
    // replies are alike.
    replies.push_back(send("scan_workspace_projects", R"({"rootDir":"r)" + std::to_string(i) + R"(","engineType":"x"})"));
  }
  std::set<std::string> answers;
  for (auto& reply : replies) {
    ASSERT_EQ(reply.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    answers.insert(reply.get().json);
  }
  // The set merges equal texts, so a count of 32 means that no caller received another caller's
  // answer.
  EXPECT_EQ(answers.size(), 32u);
}

TEST_F(CommandLayerTest, EveryNameOfTheTableIsACommand) {
  // A set, so a name entered twice in the table lowers the count and fails the test just as a
  // missing one does.
  std::set<std::string> names;
  for (const auto& entry : command_table()) names.insert(std::string(entry.name));
  EXPECT_EQ(names.size(), 34u) << "31 page commands and the three secret commands";
}

}  // namespace
}  // namespace tovren::lib
