#pragma once
// The loopback HTTP server through which running games reach the launcher. It runs on its own
// thread with a private runtime of two worker threads, bound to 127.0.0.1 only, for the whole
// run; nothing stops it, and none of its failures reaches the user or the page.

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "local_server/local_server_state.hpp"
#include "platform/desktop/event_emitter.hpp"

namespace tovren::local_server {

inline constexpr std::uint16_t LOCAL_SERVER_PORT = 27088;
inline constexpr std::chrono::milliseconds LOCAL_SERVER_CONNECTION_TIMEOUT = std::chrono::seconds(15);
// A connection whose request head has not all come within this time is closed, so a slow
// sender holds its place for seconds, not for the whole deadline.
inline constexpr std::chrono::milliseconds LOCAL_SERVER_HEAD_TIMEOUT = std::chrono::seconds(5);
// Connections open at once. Beyond this many, the longest-idle one still sending its request
// gives way to the new one; when every one is being answered, the new one is told 503 (retry
// after a second) and closed at once.
inline constexpr std::size_t LOCAL_SERVER_MAX_CONNECTIONS = 256;
// The pause after a failed accept, so a persistent failure (no descriptors left) cannot spin.
inline constexpr std::chrono::milliseconds LOCAL_SERVER_ACCEPT_BACKOFF = std::chrono::milliseconds(50);

// Starts the thread `tovren-local-server` with both values and returns at once. When the
// thread cannot be created the launcher simply runs without the server.
void start_local_server(desktop::EventEmitterPtr events, LocalServerState state);

}  // namespace tovren::local_server
