#pragma once
// One accepted loopback connection: one request read under the size limits, screened, routed
// and answered with `Connection: close`; then the connection is closed.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include "local_server/backend_poster.hpp"
#include "local_server/local_server_state.hpp"
#include "platform/desktop/event_emitter.hpp"

namespace tovren::local_server {

// Reports nothing: every failure ends in a closed connection, with or without a reply. Once
// the task is cancelled (its deadline passed) nothing more is routed or written.
asio::awaitable<void> handle_connection(asio::ip::tcp::socket stream, desktop::EventEmitterPtr events,
                                        LocalServerState state, BackendPoster& backend);

}  // namespace tovren::local_server
