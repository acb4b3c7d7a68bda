#pragma once
// Sends the loopback server's POSTs to the web API. The HTTP client blocks, so each POST runs
// on a pool thread while the connection's task waits without holding a worker. When the
// connection's deadline cancels the wait, the task goes on at once (with no outcome) and the
// POST is left to finish on its own; its outcome is then dropped.

#include <asio/async_result.hpp>
#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "runtime/blocking_pool.hpp"
#include "platform/http_client.hpp"

namespace tovren::local_server {

using PostOutcome = std::expected<platform::http::PostReply, std::string>;

class BackendPoster {
 public:
  // The POST's outcome, or none when the wait was cancelled first.
  asio::awaitable<std::optional<PostOutcome>> post(std::string url, std::string authorization, std::string json_body);

 private:
  // Its destructor waits for POSTs in flight, so their outcomes never reach a freed object.
  runtime::BlockingPool m_pool{64};
};

}  // namespace tovren::local_server
