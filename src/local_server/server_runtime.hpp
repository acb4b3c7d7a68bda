#pragma once
// The server's runtime as an object. Two worker threads each run an event loop of their own and
// accept from the same listening socket, so a connection stays on the thread that accepted it
// from its first byte to its close: no hand-over between threads, no locks on its path. The
// thread that calls `run` binds, then owns the runtime until it stops. The launcher runs one on
// port 27088 for the whole run (server.hpp); tests run their own on a port of their choosing,
// with a shorter deadline, and stop it again.

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "local_server/backend_poster.hpp"
#include "local_server/connection_places.hpp"
#include "local_server/local_server_state.hpp"
#include "local_server/server.hpp"
#include "platform/desktop/event_emitter.hpp"

namespace tovren::local_server {

struct ServerOptions {
  std::uint16_t port = LOCAL_SERVER_PORT;  // 0 picks a free port (tests)
  std::chrono::milliseconds connection_timeout = LOCAL_SERVER_CONNECTION_TIMEOUT;
  std::chrono::milliseconds head_timeout = LOCAL_SERVER_HEAD_TIMEOUT;
  std::size_t max_connections = LOCAL_SERVER_MAX_CONNECTIONS;
};

inline constexpr std::size_t LOCAL_SERVER_WORKER_THREADS = 2;

class LocalServerRuntime {
 public:
  // Starts the worker threads; throws std::system_error when they cannot be created.
  LocalServerRuntime(desktop::EventEmitterPtr events, LocalServerState state, ServerOptions options = {});
  ~LocalServerRuntime();
  LocalServerRuntime(const LocalServerRuntime&) = delete;
  LocalServerRuntime& operator=(const LocalServerRuntime&) = delete;

  // Binds, then serves until `stop`; returns at once when the bind fails.
  void run();
  // Ends `run` (from any thread); connections in progress are dropped.
  void stop();
  // The bound port once listening, none when the bind failed or `limit` passed first.
  std::optional<std::uint16_t> wait_until_listening(std::chrono::milliseconds limit);

 private:
  struct Worker {
    asio::io_context context{1};
    std::optional<asio::ip::tcp::acceptor> acceptor;
    std::thread thread;
  };

  asio::awaitable<void> accept_loop(Worker& worker);
  void set_bound(std::optional<std::uint16_t> port);
  void stop_workers();

  desktop::EventEmitterPtr m_events;
  LocalServerState m_state;
  ServerOptions m_options;
  ConnectionPlaces m_places;
  std::vector<std::unique_ptr<Worker>> m_workers;
  // Destroyed before the event loops: it waits for the POSTs in flight, whose outcomes are then
  // queued to the stopped loops and dropped with them.
  BackendPoster m_backend;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_stop_requested = false;
  bool m_bind_settled = false;
  std::optional<std::uint16_t> m_bound_port;
};

}  // namespace tovren::local_server
