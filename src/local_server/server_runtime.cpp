#include "local_server/server_runtime.hpp"

#include <asio/experimental/as_tuple.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <string>

#include "local_server/connection.hpp"
#include "platform/log.hpp"
#include "platform/os_error.hpp"

namespace tovren::local_server {
namespace {

using asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;

constexpr auto use_tuple = asio::experimental::as_tuple(asio::use_awaitable);

// Holds one of the connection places while its task lives.
class ConnectionPlace {
 public:
  explicit ConnectionPlace(std::atomic<std::size_t>& active) : m_active(&active) { ++*m_active; }
  ConnectionPlace(ConnectionPlace&& other) noexcept : m_active(std::exchange(other.m_active, nullptr)) {}
  ConnectionPlace(const ConnectionPlace&) = delete;
  ConnectionPlace& operator=(const ConnectionPlace&) = delete;
  ConnectionPlace& operator=(ConnectionPlace&&) = delete;
  ~ConnectionPlace() {
    if (m_active) --*m_active;
  }

 private:
  std::atomic<std::size_t>* m_active;
};

// The connection's task: whatever `handle_connection` has reached when the deadline passes is
// abandoned there, and the connection is closed without a reply.
asio::awaitable<void> serve_connection_with_timeout(tcp::socket stream, desktop::AppHandlePtr app,
                                                    LocalServerState state, BackendPoster& backend,
                                                    std::chrono::milliseconds timeout, [[maybe_unused]] ConnectionPlace place) {
  try {
    asio::steady_timer deadline(co_await asio::this_coro::executor, timeout);
    co_await (handle_connection(std::move(stream), std::move(app), std::move(state), backend) ||
              deadline.async_wait(asio::use_awaitable));
  } catch (...) {
    // A failure inside one connection never reaches the listener or other connections.
  }
}

std::string error_text(const asio::error_code& error) {
  if (error.category() == asio::system_category()) return platform::os_error_text(error.value());
  return error.message();
}

}  // namespace

LocalServerRuntime::LocalServerRuntime(desktop::AppHandlePtr app, LocalServerState state, ServerOptions options)
    : m_app(std::move(app)), m_state(std::move(state)), m_options(options) {}

LocalServerRuntime::~LocalServerRuntime() {
  m_accept_context.stop();
  m_workers.stop();
  m_workers.join();
}

void LocalServerRuntime::run() {
  asio::co_spawn(m_accept_context, serve(), asio::detached);
  m_accept_context.run();
  m_workers.stop();
  m_workers.join();
}

void LocalServerRuntime::stop() { m_accept_context.stop(); }

std::optional<std::uint16_t> LocalServerRuntime::wait_until_listening(std::chrono::milliseconds limit) {
  std::unique_lock lock(m_mutex);
  m_bound_changed.wait_for(lock, limit, [this] { return m_bind_settled; });
  return m_bound_port;
}

void LocalServerRuntime::set_bound(std::optional<std::uint16_t> port) {
  std::lock_guard lock(m_mutex);
  m_bind_settled = true;
  m_bound_port = port;
  m_bound_changed.notify_all();
}

asio::awaitable<void> LocalServerRuntime::serve() {
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), m_options.port);
  std::string address = "127.0.0.1:" + std::to_string(m_options.port);

  tcp::acceptor acceptor(m_accept_context);
  asio::error_code error;
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    log::warn(log::local_server_target, "Could not bind local game IPC server on " + address + ": " + error_text(error));
    set_bound(std::nullopt);
    co_return;
  }
  const std::uint16_t port = acceptor.local_endpoint().port();
  address = "127.0.0.1:" + std::to_string(port);
  log::info(log::local_server_target, "TovrenLauncher local game IPC server listening on http://" + address);
  set_bound(port);

  asio::steady_timer backoff(m_accept_context);
  for (;;) {
    auto [accept_error, stream] =
        co_await acceptor.async_accept(asio::any_io_executor(asio::make_strand(m_workers)), use_tuple);
    if (accept_error == asio::error::operation_aborted) co_return;
    if (accept_error) {
      log::warn(log::local_server_target, "Error accepting connection on local server: " + error_text(accept_error));
      backoff.expires_after(LOCAL_SERVER_ACCEPT_BACKOFF);
      co_await backoff.async_wait(use_tuple);
      continue;
    }
    if (m_active_connections.load() >= LOCAL_SERVER_MAX_CONNECTIONS) {
      asio::error_code ignored;
      stream.close(ignored);
      continue;
    }
    auto executor = stream.get_executor();
    asio::co_spawn(executor,
                   serve_connection_with_timeout(std::move(stream), m_app, m_state, m_backend,
                                                 m_options.connection_timeout, ConnectionPlace(m_active_connections)),
                   asio::detached);
  }
}

}  // namespace tovren::local_server
