/*
 * Draws the line between the command wrappers, which decode arguments, and the work they start.
 * The return type shows how a body can end: with a value or an error text, with bare success or an
 * error text, or with a plain JSON value that leaves no room for an error. The download and update
 * bodies are coroutines on the runtime; the others are ordinary calls that hold their thread until
 * they are done. Pool jobs share ownership of the one instance the layer holds.
 */
#pragma once
// The bodies the command layer runs, behind one interface so that the dispatcher and the
// wrappers can be tested with fakes. Results come back as JSON values in each record's own
// form; errors as the text the page shows. `production_services()` wires the real bodies.

#include <asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engines/custom_launch.hpp"
#include "engines/editor_launch.hpp"
#include "json/value.hpp"
#include "launch/game_launch.hpp"
#include "packages/download_package.hpp"
#include "platform/desktop/app_handle.hpp"
#include "runtime/task_runtime.hpp"
#include "settings/app_local_state.hpp"
#include "settings/launcher_settings.hpp"
#include "updater/self_update.hpp"

namespace tovren::lib {

using Outcome = std::expected<json::Value, std::string>;
using LaunchOutcome = std::expected<std::uint32_t, std::string>;

class CommandServices {
 public:
  // Lets an implementation be destroyed through a pointer to this interface.
  virtual ~CommandServices() = default;

  // Run on the blocking pool, like every body that touches files or programs.
  virtual LaunchOutcome launch_game(const desktop::AppHandlePtr& app, launch::LaunchRequest request) = 0;
  // The handle is only borrowed for the call; an implementation that needs it later has to keep
  // its own copy.
  virtual LaunchOutcome launch_godot(const desktop::AppHandlePtr& app, engines::GodotLaunchRequest request) = 0;
  virtual LaunchOutcome launch_unreal(const desktop::AppHandlePtr& app, engines::UnrealLaunchRequest request) = 0;
  virtual LaunchOutcome launch_custom(const desktop::AppHandlePtr& app, engines::CustomLaunchRequest request) = 0;
  // The installed-game record in the folder, or null.
  virtual json::Value get_installed_game(const std::string& install_dir) = 0;

  // There is no error channel, so a failed load has to be expressed in the returned value itself.
  virtual json::Value load_settings() = 0;
  // Takes the typed record, not JSON, so the page's object has to be decoded before this is
  // called.
  virtual std::expected<void, std::string> save_settings(const settings::LauncherSettings& record) = 0;
  virtual json::Value load_app_states() = 0;
  // Takes the record of a single app, while `load_app_states` returns its result as one JSON
  // value.
  virtual std::expected<void, std::string> save_app_state(const std::string& app_id,
                                                          const settings::AppLocalState& record) = 0;
  virtual std::expected<void, std::string> send_desktop_notification(const desktop::AppHandlePtr& app,
                                                                     std::string title, std::string body) = 0;

  // Tasks on the runtime, which hand their blocking steps to its pool.
  virtual asio::awaitable<Outcome> download_package(desktop::AppHandlePtr app, runtime::TaskRuntime& runtime,
                                                    packages::DownloadRequest request) = 0;
  // Success means the new build was started and the launcher is quitting: no reply is sent.
  virtual asio::awaitable<std::expected<void, std::string>> apply_launcher_update(desktop::AppHandlePtr app,
                                                                                  runtime::TaskRuntime& runtime,
                                                                                  updater::UpdateRequest request) = 0;

  // First whether it is installed, then a text; the wrapper sends both to the page as a
  // two-element array.
  virtual std::pair<bool, std::string> p4_check_installed() = 0;
  virtual Outcome p4_test_connection(std::string port, std::string user) = 0;
  virtual Outcome p4_login(std::string port, std::string user, std::string password) = 0;
  virtual Outcome p4_list_workspaces(std::string port, std::string user) = 0;
  // The limit comes straight from the page, which must send one; the wrapper sets no upper bound.
  virtual Outcome p4_get_changelists(std::string port, std::string user, std::string client, std::string depot_path,
                                     std::uint64_t limit) = 0;
  // Takes the handle by value, so the body owns it for as long as the sync runs. Success carries
  // no data.
  virtual std::expected<void, std::string> p4_sync_project(desktop::AppHandlePtr app, std::string app_id,
                                                           std::string port, std::string user, std::string client,
                                                           std::optional<std::string> sync_path) = 0;
  virtual json::Value detect_unreal_engines() = 0;
  virtual json::Value detect_godot_engines(std::optional<std::string> configured_path) = 0;
  // `engine_type` arrives as the page sent it; the wrapper does not check it against known types.
  virtual json::Value scan_workspace_projects(std::string root_dir, std::string engine_type) = 0;
  virtual Outcome get_uproject_engine(std::string uproject_path) = 0;
  // An empty optional means the page gave no path of its own for that program.
  virtual json::Value kvsc_check_status(std::optional<std::string> custom_cli_path,
                                        std::optional<std::string> custom_gui_path) = 0;
  virtual Outcome kvsc_get_info(std::string dir, std::optional<std::string> custom_cli_path) = 0;
  // An empty revision means the page named none; the wrapper passes negative numbers on as well,
  // so the range is for the body to judge.
  virtual Outcome kvsc_sync(std::string dir, std::optional<std::int64_t> revision,
                            std::optional<std::string> custom_cli_path) = 0;
  // The limit is a plain number because the wrapper has already put 20 in place of a missing one.
  virtual Outcome kvsc_get_changes(std::string dir, std::uint64_t limit,
                                   std::optional<std::string> custom_cli_path) = 0;
  virtual std::expected<void, std::string> kvsc_launch_godot(std::string dir,
                                                             std::optional<std::string> custom_cli_path) = 0;
  // The folder may be absent here, so an implementation must cope with having none.
  virtual std::expected<void, std::string> kvsc_launch_gui(std::optional<std::string> dir,
                                                           std::optional<std::string> custom_gui_path) = 0;
  virtual Outcome get_secret(std::string name) = 0;
  // Success returns nothing, so the stored value is not echoed back to the page.
  virtual std::expected<void, std::string> set_secret(std::string name, std::string value) = 0;
  virtual std::expected<void, std::string> delete_secret(std::string name) = 0;
};

// Returned as a shared pointer so that a pool job can hold the services by itself while it runs.
std::shared_ptr<CommandServices> production_services();

}  // namespace tovren::lib
