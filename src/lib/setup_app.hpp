#pragma once
// The setup step, run once when the event loop is ready: the local game server, the removal
// of the previous executable, and the tray icon with its menu.

#include <expected>
#include <string>

#include "runtime/task_runtime.hpp"
#include "local_server/local_server_state.hpp"
#include "platform/desktop/app.hpp"

namespace tovren::lib {

std::expected<void, std::string> setup_app(desktop::App& app, local_server::LocalServerState state,
                                           runtime::TaskRuntime& runtime);

}  // namespace tovren::lib
