#include "local_server/backend_poster.hpp"

#include "local_server/server.hpp"

#include <asio/cancellation_type.hpp>
#include <asio/executor_work_guard.hpp>
#include <utility>

namespace tovren::local_server {
namespace {

// One waiting task. The handler is completed exactly once, by whichever comes first: the
// POST's outcome or a cancellation. Both paths run on the task's executor (a strand per
// connection, or a single thread), so they never race on `handler`.
template <typename Handler>
struct Waiter {
  using Executor = asio::associated_executor_t<Handler>;

  Waiter(Handler h, Executor ex) : handler(std::move(h)), executor(ex), work(asio::make_work_guard(ex)) {}

  void complete(std::optional<PostOutcome> outcome) {
    if (!handler) return;
    Handler h = std::move(*handler);
    handler.reset();
    if (slot.is_connected()) slot.clear();
    std::move(h)(std::move(outcome));
    work.reset();
  }

  std::optional<Handler> handler;
  Executor executor;
  // The waiting task's event loop keeps running while the POST is out.
  asio::executor_work_guard<Executor> work;
  asio::cancellation_slot slot;
};

}  // namespace

asio::awaitable<std::optional<PostOutcome>> BackendPoster::post(std::string url, std::string authorization,
                                                               std::string json_body) {
  auto initiation = [this](auto handler, std::string url, std::string authorization, std::string json_body) {
    using Handler = decltype(handler);
    auto executor = asio::get_associated_executor(handler);
    auto slot = asio::get_associated_cancellation_slot(handler);
    auto waiter = std::make_shared<Waiter<Handler>>(std::move(handler), executor);
    if (slot.is_connected()) {
      waiter->slot = slot;
      slot.assign([waiter](asio::cancellation_type) {
        // Completion is posted, never run inside the signal's emission.
        asio::post(waiter->executor, [waiter] { waiter->complete(std::nullopt); });
      });
    }
    m_pool.post([waiter, url = std::move(url), authorization = std::move(authorization),
                 json_body = std::move(json_body)](bool cancelled) mutable {
      PostOutcome outcome = cancelled ? PostOutcome(std::unexpected(std::string("the launcher is shutting down")))
                                      // Nobody waits longer than a connection lives; a web API
                                      // that never answers must not keep a pool thread for good.
                                      : platform::http::post_json(url, "Authorization", authorization, json_body,
                                                                  LOCAL_SERVER_CONNECTION_TIMEOUT);
      asio::post(waiter->executor,
                 [waiter, outcome = std::move(outcome)]() mutable { waiter->complete(std::move(outcome)); });
    });
  };
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(std::optional<PostOutcome>)>(
      std::move(initiation), asio::use_awaitable, std::move(url), std::move(authorization), std::move(json_body));
}

}  // namespace tovren::local_server
