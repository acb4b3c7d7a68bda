/*
 * Runs the loopback server on a detached thread of its own, so the caller neither waits for it nor
 * sees its failures. The thread builds the runtime, then stays inside its run loop.
 */
#include "local_server/server.hpp"

#include <exception>
#include <string>
#include <thread>

#include "local_server/server_runtime.hpp"
#include "local_server/thread_name.hpp"
#include "platform/log.hpp"

namespace tovren::local_server {
namespace {

constexpr std::string_view thread_name = "tovren-local-server";

void run_local_server_thread(desktop::EventEmitterPtr events, LocalServerState state) {
  name_current_thread(thread_name);
  std::unique_ptr<LocalServerRuntime> runtime;
  try {
    // Building the runtime starts its worker threads and may throw; an exception leaving this
    // thread's function would terminate the whole process.
    runtime = std::make_unique<LocalServerRuntime>(std::move(events), std::move(state));
  } catch (const std::exception& fault) {
    log::error(log::local_server_target,
               std::string("Failed to create the async runtime for the local server: ") + fault.what());
    return;
  }
  runtime->run();
}

}  // namespace

void start_local_server(desktop::EventEmitterPtr events, LocalServerState state) {
  try {
    // Detached because destroying a joinable `std::thread` terminates the process.
    std::thread(run_local_server_thread, std::move(events), std::move(state)).detach();
  } catch (...) {
    // Without the thread the launcher goes on without the server.
  }
}

}  // namespace tovren::local_server
