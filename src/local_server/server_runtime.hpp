#pragma once
// The server's runtime as an object: the accept loop on the thread that calls `run`, the
// connections on two worker threads. The launcher runs one on port 27088 for the whole run
// (server.hpp); tests run their own on a port of their choosing, with a shorter deadline, and
// stop it again.

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "local_server/backend_poster.hpp"
#include "local_server/local_server_state.hpp"
#include "local_server/server.hpp"
#include "platform/desktop/app_handle.hpp"

namespace tovren::local_server {

struct ServerOptions {
  std::uint16_t port = LOCAL_SERVER_PORT;  // 0 picks a free port (tests)
  std::chrono::milliseconds connection_timeout = LOCAL_SERVER_CONNECTION_TIMEOUT;
};

class LocalServerRuntime {
 public:
  // Starts the two worker threads; throws std::system_error when they cannot be created.
  LocalServerRuntime(desktop::AppHandlePtr app, LocalServerState state, ServerOptions options = {});
  ~LocalServerRuntime();
  LocalServerRuntime(const LocalServerRuntime&) = delete;
  LocalServerRuntime& operator=(const LocalServerRuntime&) = delete;

  // Binds and accepts on the calling thread; returns when the bind fails or after `stop`.
  void run();
  // Ends `run` (from any thread); connections in progress are dropped.
  void stop();
  // The bound port once listening, none when the bind failed or `limit` passed first.
  std::optional<std::uint16_t> wait_until_listening(std::chrono::milliseconds limit);

 private:
  asio::awaitable<void> serve();
  void set_bound(std::optional<std::uint16_t> port);

  desktop::AppHandlePtr m_app;
  LocalServerState m_state;
  ServerOptions m_options;
  std::atomic<std::size_t> m_active_connections{0};
  // Members are destroyed bottom-up: the accept loop first, then the POSTs in flight are
  // awaited, then the workers' remaining tasks are dropped.
  asio::thread_pool m_workers{2};
  BackendPoster m_backend;
  asio::io_context m_accept_context{1};

  std::mutex m_mutex;
  std::condition_variable m_bound_changed;
  bool m_bind_settled = false;
  std::optional<std::uint16_t> m_bound_port;
};

}  // namespace tovren::local_server
