/*
 * Holds one constant array that ties each command name to a mode and to the function that runs it,
 * and looks entries up by name. The entries come from three small builders, one for each mode,
 * which fill exactly one of the two function pointers and leave the other null. Whoever runs an
 * entry therefore has to read its mode before choosing a pointer. The array never changes after
 * start-up, so lookups from several threads need no lock.
 */
#include "lib/command_table.hpp"

#include <algorithm>
#include <array>

#include "lib/command_handlers.hpp"

namespace tovren::lib {
namespace {

using enum CommandMode;

// The handler borrows the layer and the call by reference and returns nothing to wait for, so it
// must have finished with both when it returns.
constexpr CommandEntry inline_entry(std::string_view name, void (*run)(CommandLayer&, desktop::Invocation&)) {
  return CommandEntry{name, inline_on_main_thread, run, nullptr};
}
// The handler is a coroutine and takes the call by value: its frame owns the call across every
// suspension, while the layer is only a pointer and must outlive the task.
constexpr CommandEntry task_entry(std::string_view name,
                                  asio::awaitable<void> (*run)(CommandLayer*, desktop::Invocation)) {
  return CommandEntry{name, in_task, nullptr, run};
}
// Takes the same function type as task_entry, so the compiler cannot catch a command listed with
// the wrong one of the two; only the stored mode tells them apart.
constexpr CommandEntry blocking_entry(std::string_view name,
                                      asio::awaitable<void> (*run)(CommandLayer*, desktop::Invocation)) {
  return CommandEntry{name, blocking, nullptr, run};
}

// The array's size is deduced from the rows, so a new command needs just its row here. Names must
// stay unique, because the lookup stops at the first match and a second row with the same name
// would never be reached.
const std::array commands = {
    blocking_entry("launch_game", blocking_commands::launch_game),
    blocking_entry("launch_godot", blocking_commands::launch_godot),
    blocking_entry("launch_unreal", blocking_commands::launch_unreal),
    blocking_entry("launch_custom", blocking_commands::launch_custom),
    blocking_entry("get_installed_game", blocking_commands::get_installed_game),
    inline_entry("set_local_server_user_profile", inline_commands::set_local_server_user_profile),
    inline_entry("set_local_server_auth", inline_commands::set_local_server_auth),
    inline_entry("set_pending_join_session", inline_commands::set_pending_join_session),
    task_entry("download_package", task_commands::download_package),
    task_entry("apply_launcher_update", task_commands::apply_launcher_update),
    blocking_entry("get_launcher_settings", blocking_commands::get_launcher_settings),
    blocking_entry("update_launcher_settings", blocking_commands::update_launcher_settings),
    blocking_entry("get_app_states", blocking_commands::get_app_states),
    blocking_entry("update_app_state", blocking_commands::update_app_state),
    blocking_entry("send_desktop_notification", blocking_commands::send_desktop_notification),
    blocking_entry("p4_check_installed", blocking_commands::p4_check_installed),
    blocking_entry("p4_test_connection", blocking_commands::p4_test_connection),
    blocking_entry("p4_login", blocking_commands::p4_login),
    blocking_entry("p4_list_workspaces", blocking_commands::p4_list_workspaces),
    blocking_entry("p4_get_changelists", blocking_commands::p4_get_changelists),
    blocking_entry("p4_sync_project", blocking_commands::p4_sync_project),
    blocking_entry("detect_unreal_engines", blocking_commands::detect_unreal_engines),
    blocking_entry("detect_godot_engines", blocking_commands::detect_godot_engines),
    blocking_entry("scan_workspace_projects", blocking_commands::scan_workspace_projects),
    blocking_entry("get_uproject_engine", blocking_commands::get_uproject_engine),
    blocking_entry("kvsc_check_status", blocking_commands::kvsc_check_status),
    blocking_entry("kvsc_get_info", blocking_commands::kvsc_get_info),
    blocking_entry("kvsc_sync", blocking_commands::kvsc_sync),
    blocking_entry("kvsc_get_changes", blocking_commands::kvsc_get_changes),
    blocking_entry("kvsc_launch_godot", blocking_commands::kvsc_launch_godot),
    blocking_entry("kvsc_launch_gui", blocking_commands::kvsc_launch_gui),
    blocking_entry("get_secret", blocking_commands::get_secret),
    blocking_entry("set_secret", blocking_commands::set_secret),
    blocking_entry("delete_secret", blocking_commands::delete_secret),
};

}  // namespace

// The span views an array with static storage, so it stays valid for the whole run and needs no
// owner.
std::span<const CommandEntry> command_table() { return commands; }

// Scans the rows from the top. The result points into the array itself, so it may be kept and must
// not be freed; an unknown name gives null, which the caller has to test before use.
const CommandEntry* find_command(std::string_view name) {
  // Whole names, byte for byte: no trimming, no case folding, no prefixes.
  auto it = std::find_if(commands.begin(), commands.end(), [&](const CommandEntry& e) { return e.name == name; });
  return it == commands.end() ? nullptr : &*it;
}

}  // namespace tovren::lib
