#pragma once
// One accepted loopback connection: one request read under the size limits, screened, routed
// and answered with `Connection: close`; then the connection is closed.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include "local_server/backend_poster.hpp"
#include "local_server/connection_places.hpp"
#include "local_server/local_server_state.hpp"
#include "platform/desktop/event_emitter.hpp"

namespace tovren::local_server {

// Reports nothing: every failure ends in a closed connection, with or without a reply. Once
// the task is cancelled (by its deadline or the server) nothing more is routed or written.
// `progress` learns of every read, of the head's arrival and of the routing's start.
asio::awaitable<void> handle_connection(asio::ip::tcp::socket stream, desktop::EventEmitterPtr events,
                                        LocalServerState state, BackendPoster& backend, ConnectionProgress& progress);

}  // namespace tovren::local_server
