#pragma once
// In-game feedback: filled with its defaults, shown to the page, and forwarded to the web API
// with the player's bearer token; the web API's status and body go back to the game.

#include <asio/awaitable.hpp>
#include <expected>
#include <string>
#include <string_view>

#include "local_server/backend_poster.hpp"
#include "local_server/game_payloads.hpp"
#include "local_server/local_server_state.hpp"
#include "local_server/router.hpp"
#include "platform/desktop/event_emitter.hpp"

namespace tovren::local_server {

// `admitted` is the request's hold on its sign-in (GameAccounts::admit): the session, token and
// base are read under it, and it is released before the web API is waited for.
asio::awaitable<RouteReply> forward_feedback_to_api(InGameFeedbackPayload feedback, desktop::EventEmitterPtr events,
                                                    LocalServerState state, BackendPoster& backend,
                                                    GameAccounts::Hold admitted);

// The address feedback goes to (the base without trailing "/", then "/feedback"), or why the
// player's token must not go there: a base or token holding control characters, or a base
// that is not https (plain http is allowed to a loopback host only).
std::expected<std::string, std::string> feedback_address(std::string_view base, std::string_view token);

// "200 OK" for every 2xx code; otherwise the code and its registered phrase, or "<code> Error".
std::string relayed_status(int code);

}  // namespace tovren::local_server
