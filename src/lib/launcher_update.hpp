#pragma once
// The body of `apply_launcher_update`: the self-update, then the launcher's way out. Once the
// new build runs, APP_EXITING is set and the event loop is asked to end in order with code 0,
// so the page's storage is written out; no reply is due then. A failure changes nothing.

#include <asio/awaitable.hpp>
#include <expected>
#include <string>

#include "platform/desktop/app_handle.hpp"
#include "runtime/task_runtime.hpp"
#include "updater/self_update.hpp"

namespace tovren::lib {

asio::awaitable<std::expected<void, std::string>> apply_launcher_update(desktop::AppHandlePtr app,
                                                                        runtime::TaskRuntime& runtime,
                                                                        updater::UpdateRequest request,
                                                                        updater::UpdateTarget target);

}  // namespace tovren::lib
