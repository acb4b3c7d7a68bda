/*
 * Reads from the socket in chunks and feeds a RequestReader until it settles on an outcome: a
 * fixed reply, a request to route, or silence. A routed request goes through route_request and
 * comes back as status and body, which are framed with the CORS origin left in the request. The
 * ConnectionProgress is updated along the way, because ConnectionPlaces reads it on other threads
 * to choose which connection gives way.
 */
#include "local_server/connection.hpp"

#include <array>
#include <asio/experimental/as_tuple.hpp>
#include <asio/buffer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "local_server/http_framing.hpp"
#include "local_server/request_reader.hpp"
#include "local_server/router.hpp"

namespace tovren::local_server {
namespace {

constexpr auto use_tuple = asio::experimental::as_tuple(asio::use_awaitable);

// A cancelled read comes back as an error much like that of a dropped connection, so the task's
// own cancellation state is asked to tell the two apart.
asio::awaitable<bool> cancelled() {
  asio::cancellation_state state = co_await asio::this_coro::cancellation_state;
  co_return state.cancelled() != asio::cancellation_type::none;
}

}  // namespace

asio::awaitable<void> handle_connection(asio::ip::tcp::socket stream, desktop::EventEmitterPtr events,
                                        LocalServerState state, BackendPoster& backend, ConnectionProgress& progress) {
  RequestReader reader;
  std::array<char, LOCAL_SERVER_READ_CHUNK> chunk;
  RequestReader::Next next = RequestReader::Next::read_more;
  while (next == RequestReader::Next::read_more) {
    auto [error, count] = co_await stream.async_read_some(asio::buffer(chunk), use_tuple);
    if (co_await cancelled()) co_return;
    if (!error && count > 0) progress.bytes_arrived(ServerClock::now());
    next = error || count == 0 ? reader.stream_ended() : reader.received(std::string_view(chunk.data(), count));
    if (reader.head_complete()) progress.head_arrived();
  }

  std::string reply;
  if (next == RequestReader::Next::send_fixed) {
    reply = reader.fixed_reply();
  } else if (next == RequestReader::Next::route) {
    // Set before the routing is awaited: from here on ConnectionPlaces::take passes this
    // connection over.
    progress.being_answered();
    RoutableRequest request = reader.take_request();
    RouteReply routed =
        co_await route_request(std::move(request.method), std::move(request.target), std::move(request.body),
                               std::move(request.game_key), std::move(events), std::move(state), backend);
    if (co_await cancelled()) co_return;
    reply = build_routed_reply(routed.status, routed.body, request.cors_origin);
  } else {
    co_return;
  }
  // A failed or refused write just ends the reply where it stopped.
  co_await asio::async_write(stream, asio::buffer(reply), use_tuple);
  asio::error_code ignored;
  stream.close(ignored);
}

}  // namespace tovren::local_server
