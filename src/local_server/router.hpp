#pragma once
// The endpoints games call: the player's identity and pending join, sessions, match beacons,
// joins and feedback. Every outcome, each error included, is a status text and a body.

#include <asio/awaitable.hpp>
#include <string>
#include <string_view>

#include "local_server/backend_poster.hpp"
#include "local_server/local_server_state.hpp"
#include "platform/desktop/event_emitter.hpp"
#include "tovren/deployment.hpp"

namespace tovren::local_server {

inline constexpr std::string_view DEFAULT_API_BASE_URL = deployment::api_base_url;
inline constexpr std::string_view FEEDBACK_DEFAULT_SOURCE = "godot_sdk";

struct RouteReply {
  std::string status;  // without the protocol, e.g. "200 OK"
  std::string body;
  bool operator==(const RouteReply&) const = default;
};

// `method` and `target` exactly as the request line gave them; the query is cut off here.
// Suspends only while feedback is forwarded to the web API through `backend`.
asio::awaitable<RouteReply> route_request(std::string method, std::string target, std::string body,
                                          desktop::EventEmitterPtr events, LocalServerState state,
                                          BackendPoster& backend);

// The stored base when there is one (even an empty one), else DEFAULT_API_BASE_URL.
std::string default_api_url(const std::optional<std::string>& api_url);

}  // namespace tovren::local_server
