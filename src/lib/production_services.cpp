// The real bodies behind the commands.
#include "engines/custom_launch.hpp"
#include "engines/editor_launch.hpp"
#include "engines/godot_detection.hpp"
#include "engines/unreal_detection.hpp"
#include "engines/uproject.hpp"
#include "engines/workspace_scan.hpp"
#include "kvsc/kvsc.hpp"
#include "launch/game_launch.hpp"
#include "lib/command_services.hpp"
#include "lib/desktop_notification.hpp"
#include "lib/launcher_update.hpp"
#include "lib/secret_commands.hpp"
#include "p4/p4_command.hpp"
#include "p4/p4_queries.hpp"
#include "p4/p4_sync.hpp"
#include "packages/download_package.hpp"
#include "settings/store.hpp"
#include "updater/self_update.hpp"

namespace tovren::lib {
namespace {

// Calls to_json for each record, found through the record's own namespace, so a new record type
// needs such a function beside it. Order is kept, and an empty vector gives an empty array rather
// than null.
template <typename Record>
json::Value to_json_array(const std::vector<Record>& records) {
  json::Array out;
  out.reserve(records.size());
  for (const Record& record : records) out.push_back(to_json(record));
  return out;
}

// Turns a typed result into an Outcome: an error text passes through unchanged, and the branch for
// a success is chosen at compile time from T.
template <typename T>
Outcome as_json(std::expected<T, std::string> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  // Strings must be tested first: std::string has begin() too and would otherwise be taken for a
  // list of records, which to_json_array does not accept.
  if constexpr (std::is_same_v<T, std::string>) {
    return json::Value(std::move(*result));
  } else if constexpr (requires { result->begin(); }) {
    // Anything else with begin() counts as a list, so a vector of two records becomes an array of
    // two elements.
    return to_json_array(*result);
  } else {
    return to_json(*result);
  }
}

// Forwards each command to the module that does the work and shapes the result for the reply. It
// has no data members, so calls that run at the same time share no state through it.
class ProductionServices : public CommandServices {
 public:
  LaunchOutcome launch_game(const desktop::AppHandlePtr& app, launch::LaunchRequest request) override {
    return launch::spawn_game_process(app, std::move(request));
  }
  LaunchOutcome launch_godot(const desktop::AppHandlePtr& app, engines::GodotLaunchRequest request) override {
    return engines::launch_godot_editor(app, std::move(request));
  }
  LaunchOutcome launch_unreal(const desktop::AppHandlePtr& app, engines::UnrealLaunchRequest request) override {
    return engines::launch_unreal_editor(app, std::move(request));
  }
  LaunchOutcome launch_custom(const desktop::AppHandlePtr& app, engines::CustomLaunchRequest request) override {
    return engines::launch_custom_project(app, std::move(request));
  }
  // There is no error text on this path: when no record is read, the answer is JSON null.
  json::Value get_installed_game(const std::string& install_dir) override {
    auto record = settings::read_installed_info(install_dir);
    return record ? settings::to_json(*record) : json::Value();
  }

  // Loading returns a bare value and so cannot report an error, while the saves below can.
  json::Value load_settings() override { return settings::to_json(settings::load_settings()); }
  std::expected<void, std::string> save_settings(const settings::LauncherSettings& record) override {
    return settings::save_settings(record);
  }
  json::Value load_app_states() override { return settings::to_json(settings::load_app_states()); }
  std::expected<void, std::string> save_app_state(const std::string& app_id,
                                                  const settings::AppLocalState& record) override {
    return settings::save_app_state(app_id, record);
  }
  // The handle and the request are held by the coroutine's frame, but the runtime is only
  // referenced and must outlive the download.
  asio::awaitable<Outcome> download_package(desktop::AppHandlePtr app, runtime::TaskRuntime& runtime,
                                            packages::DownloadRequest request) override {
    // Named, not converted in the call: g++ 12 destroys a temporary argument of a coroutine call
    // inside co_await twice (a double free as soon as a string outgrows its inline buffer).
    desktop::EventEmitterPtr events = std::move(app);
    // The conversion to JSON happens once the awaited download has ended, for a failure as well as
    // a success.
    co_return as_json(co_await packages::download_package(std::move(events), runtime, std::move(request)));
  }
  asio::awaitable<std::expected<void, std::string>> apply_launcher_update(desktop::AppHandlePtr app,
                                                                          runtime::TaskRuntime& runtime,
                                                                          updater::UpdateRequest request) override {
    // Named for the same reason as the emitter of the download above.
    updater::UpdateTarget target = updater::UpdateTarget::running_launcher();
    // The lib:: prefix is needed: inside the class the bare name finds this member and the lookup
    // stops there, so the four-argument function would not be considered.
    co_return co_await lib::apply_launcher_update(std::move(app), runtime, std::move(request), std::move(target));
  }
  std::expected<void, std::string> send_desktop_notification(const desktop::AppHandlePtr& app, std::string title,
                                                             std::string body) override {
    // Without lib:: this would call the member itself with the same arguments and recurse without
    // end.
    return lib::send_desktop_notification(app, std::move(title), std::move(body));
  }

  // The pair is handed back as it is; turning it into a reply is left to the caller.
  std::pair<bool, std::string> p4_check_installed() override { return p4::check_p4_installed(); }
  // The p4 queries below follow one pattern: call the module, then let as_json carry either the
  // error text or the converted value.
  Outcome p4_test_connection(std::string port, std::string user) override {
    return as_json(p4::check_p4_connection(port, user));
  }
  Outcome p4_login(std::string port, std::string user, std::string password) override {
    return as_json(p4::run_p4_login(port, user, password));
  }
  Outcome p4_list_workspaces(std::string port, std::string user) override {
    return as_json(p4::list_p4_workspaces(port, user));
  }
  Outcome p4_get_changelists(std::string port, std::string user, std::string client, std::string depot_path,
                             std::uint64_t limit) override {
    return as_json(p4::get_p4_changelists(port, user, client, depot_path, limit));
  }
  std::expected<void, std::string> p4_sync_project(desktop::AppHandlePtr app, std::string app_id, std::string port,
                                                   std::string user, std::string client,
                                                   std::optional<std::string> sync_path) override {
    // The module gets a plain reference to the application. The handle taken by value keeps it
    // alive until the sync returns, and it must not be null because it is dereferenced here.
    return p4::run_p4_sync(*app, std::move(app_id), std::move(port), std::move(user), std::move(client),
                           std::move(sync_path));
  }
  json::Value detect_unreal_engines() override { return to_json_array(engines::find_unreal_engines()); }
  json::Value detect_godot_engines(std::optional<std::string> configured_path) override {
    return to_json_array(engines::find_godot_executables(std::move(configured_path)));
  }
  // The paths are plain strings, so they are wrapped one by one instead of going through to_json.
  // Two paths found give an array of two strings, and none gives an empty array.
  json::Value scan_workspace_projects(std::string root_dir, std::string engine_type) override {
    json::Array paths;
    // The returned list lives until the loop ends, so each path can be moved out of it instead of
    // copied.
    for (std::string& path : engines::scan_workspace_for_projects(root_dir, engine_type)) paths.emplace_back(std::move(path));
    return paths;
  }
  // There are three results: a failed read is an error, a project read without an association is a
  // success with null, and an association is a success with its string.
  Outcome get_uproject_engine(std::string uproject_path) override {
    auto association = engines::read_uproject_engine_association(uproject_path);
    if (!association) return std::unexpected(std::move(association.error()));
    // The first star opens the expected and the second the optional inside it. The error check
    // above has to come first, since opening a failed result is undefined.
    return *association ? json::Value(std::move(**association)) : json::Value();
  }
  json::Value kvsc_check_status(std::optional<std::string> custom_cli_path,
                                std::optional<std::string> custom_gui_path) override {
    return to_json(kvsc::check_kvsc_status(std::move(custom_cli_path), std::move(custom_gui_path)));
  }
  Outcome kvsc_get_info(std::string dir, std::optional<std::string> custom_cli_path) override {
    return as_json(kvsc::read_kvsc_workspace_info(dir, std::move(custom_cli_path)));
  }
  // A missing revision is passed on as missing; no default is picked at this level.
  Outcome kvsc_sync(std::string dir, std::optional<std::int64_t> revision,
                    std::optional<std::string> custom_cli_path) override {
    return as_json(kvsc::run_kvsc_sync(dir, revision, std::move(custom_cli_path)));
  }
  Outcome kvsc_get_changes(std::string dir, std::uint64_t limit, std::optional<std::string> custom_cli_path) override {
    return as_json(kvsc::list_kvsc_changes(dir, limit, std::move(custom_cli_path)));
  }
  std::expected<void, std::string> kvsc_launch_godot(std::string dir, std::optional<std::string> custom_cli_path) override {
    return kvsc::launch_godot_via_kvsc(dir, std::move(custom_cli_path));
  }
  std::expected<void, std::string> kvsc_launch_gui(std::optional<std::string> dir,
                                                   std::optional<std::string> custom_gui_path) override {
    return kvsc::launch_kvsc_gui(std::move(dir), std::move(custom_gui_path));
  }
  // A failed lookup is an error, but a secret that is absent is a success with null, so the caller
  // can tell the two apart. An empty stored string would still come back as a string.
  Outcome get_secret(std::string name) override {
    auto secret = lib::get_secret(name);
    if (!secret) return std::unexpected(std::move(secret.error()));
    return *secret ? json::Value(std::move(**secret)) : json::Value();
  }
  // As with the notification, lib:: here and in the deletion below keeps the member from calling
  // itself.
  std::expected<void, std::string> set_secret(std::string name, std::string value) override {
    return lib::set_secret(name, value);
  }
  std::expected<void, std::string> delete_secret(std::string name) override { return lib::delete_secret(name); }
};

}  // namespace

// Each call makes a new instance. Shared ownership matters because jobs on the pool hold their own
// reference, so the object stays alive until the last running job is done.
std::shared_ptr<CommandServices> production_services() { return std::make_shared<ProductionServices>(); }

}  // namespace tovren::lib
