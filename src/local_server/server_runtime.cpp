#include "local_server/server_runtime.hpp"

#include <unistd.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <string>

#include "local_server/connection.hpp"
#include "local_server/http_framing.hpp"
#include "platform/log.hpp"
#include "platform/os_error.hpp"

namespace tovren::local_server {
namespace {

using asio::ip::tcp;

constexpr auto use_tuple = asio::experimental::as_tuple(asio::use_awaitable);

// A connection's end before its reply: the deadline, a head that has not all come in time, or
// its place given to a newer connection. Whichever comes first emits the signal, which cancels
// the connection's task wherever it waits. All of it lives on the connection's event loop.
struct ConnectionEnd {
  explicit ConnectionEnd(const asio::any_io_executor& executor)
      : executor(executor), deadline(executor), head_deadline(executor) {}
  void now() { signal.emit(asio::cancellation_type::terminal); }

  asio::any_io_executor executor;
  asio::steady_timer deadline;
  asio::steady_timer head_deadline;
  asio::cancellation_signal signal;
};

// The connection's task: whatever `handle_connection` has reached when it is ended is abandoned
// there, and the connection is closed without a reply.
asio::awaitable<void> serve_connection(tcp::socket stream, desktop::EventEmitterPtr events, LocalServerState state,
                                       BackendPoster& backend, ServerOptions options,
                                       std::shared_ptr<ConnectionEnd> end, ConnectionPlaces::Place place) {
  end->deadline.expires_after(options.connection_timeout);
  end->deadline.async_wait([end](const asio::error_code& error) {
    if (!error) end->now();
  });
  end->head_deadline.expires_after(options.head_timeout);
  end->head_deadline.async_wait([end, progress = place.shared_progress()](const asio::error_code& error) {
    if (!error && !progress->head_has_arrived()) end->now();
  });
  try {
    co_await handle_connection(std::move(stream), std::move(events), std::move(state), backend, place.progress());
  } catch (...) {
    // A failure inside one connection never reaches the listener or other connections.
  }
}

// Starts the connection's task on the loop that accepted it; the timers are stopped once the
// task has ended.
void spawn_connection(tcp::socket stream, const desktop::EventEmitterPtr& events, const LocalServerState& state,
                      BackendPoster& backend, const ServerOptions& options, std::shared_ptr<ConnectionEnd> end,
                      ConnectionPlaces::Place place) {
  const asio::any_io_executor executor = stream.get_executor();
  asio::cancellation_slot slot = end->signal.slot();
  asio::co_spawn(executor, serve_connection(std::move(stream), events, state, backend, options, end, std::move(place)),
                 asio::bind_cancellation_slot(slot, [end](std::exception_ptr) {
                   end->deadline.cancel();
                   end->head_deadline.cancel();
                 }));
}

std::string error_text(const asio::error_code& error) {
  if (error.category() == asio::system_category()) return platform::os_error_text(error.value());
  return error.message();
}

}  // namespace

LocalServerRuntime::LocalServerRuntime(desktop::EventEmitterPtr events, LocalServerState state, ServerOptions options)
    : m_events(std::move(events)), m_state(std::move(state)), m_options(options), m_places(options.max_connections) {
  for (std::size_t i = 0; i < LOCAL_SERVER_WORKER_THREADS; ++i) m_workers.push_back(std::make_unique<Worker>());
  try {
    for (auto& worker : m_workers) {
      worker->thread = std::thread([context = &worker->context] {
        auto keep_running = asio::make_work_guard(*context);
        context->run();
      });
    }
  } catch (...) {
    stop_workers();
    throw;
  }
}

LocalServerRuntime::~LocalServerRuntime() { stop_workers(); }

void LocalServerRuntime::stop_workers() {
  for (auto& worker : m_workers) worker->context.stop();
  for (auto& worker : m_workers) {
    if (worker->thread.joinable()) worker->thread.join();
  }
}

void LocalServerRuntime::run() {
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), m_options.port);
  std::string address = "127.0.0.1:" + std::to_string(m_options.port);

  tcp::acceptor& first = m_workers.front()->acceptor.emplace(m_workers.front()->context);
  asio::error_code error;
  first.open(endpoint.protocol(), error);
  if (!error) first.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) first.bind(endpoint, error);
  if (!error) first.listen(asio::socket_base::max_listen_connections, error);
  // Every other worker accepts from its own handle on the same listening socket.
  for (std::size_t i = 1; i < m_workers.size() && !error; ++i) {
    const int handle = ::dup(first.native_handle());
    if (handle < 0) {
      error = asio::error_code(errno, asio::system_category());
      break;
    }
    m_workers[i]->acceptor.emplace(m_workers[i]->context);
    m_workers[i]->acceptor->assign(tcp::v4(), handle, error);
    if (error) ::close(handle);
  }
  if (error) {
    log::warn(log::local_server_target, "Could not bind local game IPC server on " + address + ": " + error_text(error));
    for (auto& worker : m_workers) worker->acceptor.reset();
    set_bound(std::nullopt);
    return;
  }
  const std::uint16_t port = first.local_endpoint().port();
  address = "127.0.0.1:" + std::to_string(port);
  log::info(log::local_server_target, "TovrenLauncher local game IPC server listening on http://" + address);

  for (auto& worker : m_workers) asio::co_spawn(worker->context, accept_loop(*worker), asio::detached);
  set_bound(port);

  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_stop_requested; });
  lock.unlock();
  stop_workers();
}

void LocalServerRuntime::stop() {
  std::lock_guard lock(m_mutex);
  m_stop_requested = true;
  m_changed.notify_all();
}

std::optional<std::uint16_t> LocalServerRuntime::wait_until_listening(std::chrono::milliseconds limit) {
  std::unique_lock lock(m_mutex);
  m_changed.wait_for(lock, limit, [this] { return m_bind_settled; });
  return m_bound_port;
}

void LocalServerRuntime::set_bound(std::optional<std::uint16_t> port) {
  std::lock_guard lock(m_mutex);
  m_bind_settled = true;
  m_bound_port = port;
  m_changed.notify_all();
}

asio::awaitable<void> LocalServerRuntime::accept_loop(Worker& worker) {
  tcp::acceptor& acceptor = *worker.acceptor;
  asio::steady_timer backoff(worker.context);
  for (;;) {
    auto [accept_error, stream] = co_await acceptor.async_accept(use_tuple);
    if (accept_error == asio::error::operation_aborted) co_return;
    if (accept_error) {
      log::warn(log::local_server_target, "Error accepting connection on local server: " + error_text(accept_error));
      backoff.expires_after(LOCAL_SERVER_ACCEPT_BACKOFF);
      co_await backoff.async_wait(use_tuple);
      continue;
    }
    auto end = std::make_shared<ConnectionEnd>(stream.get_executor());
    // The connection that gives way is ended on its own loop, which may be the other worker's.
    auto place = m_places.take([end] { asio::post(end->executor, [end] { end->now(); }); }, ServerClock::now());
    if (!place) {
      // Told so in one send on the accepting thread, like any fixed reply: a fresh socket's
      // buffer takes it whole, and a peer that cannot take it loses only the reply.
      asio::error_code ignored;
      stream.non_blocking(true, ignored);
      stream.write_some(asio::buffer(SERVICE_UNAVAILABLE_REPLY), ignored);
      stream.close(ignored);
      continue;
    }
    spawn_connection(std::move(stream), m_events, m_state, m_backend, m_options, std::move(end), std::move(*place));
  }
}

}  // namespace tovren::local_server
