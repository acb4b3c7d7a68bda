/*
 * Declares the functions that `dispatch` reaches through the command table. The inline ones take
 * references and run to their end inside `dispatch`. The others are coroutines that `dispatch`
 * hands to the runtime without waiting for them, so they own their invocation. A function's
 * signature therefore has to fit the mode its table entry gives: inline entries go through
 * `run_inline`, the rest through `run_task`.
 */
#pragma once
// The run functions of every command, grouped by mode; the table in command_table.cpp names
// them. Internal to the command layer.

#include <asio/awaitable.hpp>

#include "platform/desktop/invocation.hpp"

namespace tovren::lib {

// A forward declaration is enough, since only pointers and references to the layer appear here.
class CommandLayer;

namespace inline_commands {
// Runs directly on the main thread, so slow work in this group would hold up the window.
void set_local_server_user_profile(CommandLayer& layer, desktop::Invocation& call);
void set_local_server_auth(CommandLayer& layer, desktop::Invocation& call);
void set_pending_join_session(CommandLayer& layer, desktop::Invocation& call);
}  // namespace inline_commands

namespace task_commands {
// The call is taken by value so that it lives in the coroutine's frame; a reference could dangle
// once `dispatch` has returned. The layer is a plain pointer, which holds because the layer
// destroys its runtime before its other members.
asio::awaitable<void> download_package(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> apply_launcher_update(CommandLayer* layer, desktop::Invocation call);
}  // namespace task_commands

// Spread over blocking_commands.cpp, store_commands.cpp and launch_commands.cpp.
namespace blocking_commands {
asio::awaitable<void> launch_game(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> launch_godot(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> launch_unreal(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> launch_custom(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> get_installed_game(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> get_launcher_settings(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> update_launcher_settings(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> get_app_states(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> update_app_state(CommandLayer* layer, desktop::Invocation call);
// From here to the end of the namespace the definitions are in blocking_commands.cpp; the ones
// above belong to the other two files.
asio::awaitable<void> send_desktop_notification(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> p4_check_installed(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> p4_test_connection(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> p4_login(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> p4_list_workspaces(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> p4_get_changelists(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> p4_sync_project(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> detect_unreal_engines(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> detect_godot_engines(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> scan_workspace_projects(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> get_uproject_engine(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> kvsc_check_status(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> kvsc_get_info(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> kvsc_sync(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> kvsc_get_changes(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> kvsc_launch_godot(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> kvsc_launch_gui(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> get_secret(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> set_secret(CommandLayer* layer, desktop::Invocation call);
asio::awaitable<void> delete_secret(CommandLayer* layer, desktop::Invocation call);
}  // namespace blocking_commands

}  // namespace tovren::lib
