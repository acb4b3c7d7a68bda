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

// What a game is answered once the account that started it has signed out (or with a key this
// run of the launcher never gave), and what a request without a key is answered while such a
// game still runs. Nothing of the request is stored, emitted or sent.
inline constexpr std::string_view SIGNED_OUT_STATUS = "401 Unauthorized";
inline constexpr std::string_view SIGNED_OUT_BODY = R"({"error":"The player who started this game has signed out"})";
inline constexpr std::string_view KEY_NEEDED_BODY =
    R"({"error":"A game of a player who has signed out is still running: send your game key"})";

// `method` and `target` exactly as the request line gave them; the query is cut off here.
// `game_key` is the key the request carried (none: no key); every request but a preflight
// must speak for the account signed in now (GameAccounts). Suspends only while feedback is
// forwarded to the web API through `backend`.
asio::awaitable<RouteReply> route_request(std::string method, std::string target, std::string body,
                                          std::optional<std::string> game_key, desktop::EventEmitterPtr events,
                                          LocalServerState state, BackendPoster& backend);

// The stored base when there is one (even an empty one), else DEFAULT_API_BASE_URL.
std::string default_api_url(const std::optional<std::string>& api_url);

}  // namespace tovren::local_server
