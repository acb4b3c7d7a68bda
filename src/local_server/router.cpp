/*
 * Answers a game's request from the shared slots and tells the rest of the launcher about changes
 * through events. A request is first admitted by its game key, which yields a hold on the
 * accounts; then the query is cut off and method and path choose the answer. Handlers that take a
 * body parse it first, then store, emit and reply, so a body that cannot be read changes nothing
 * and emits nothing. Feedback takes a separate path because it waits on the backend.
 */
#include "local_server/router.hpp"

#include "json/writer.hpp"
#include "local_server/event_emission.hpp"
#include "local_server/feedback_forward.hpp"

namespace tovren::local_server {
namespace {

constexpr std::string_view success_body = R"({"success":true})";
constexpr std::string_view beacon_broadcast_message = "Match beacon broadcasted to Orvel";

RouteReply ok(std::string body) { return {"200 OK", std::move(body)}; }
// `what` goes into the JSON unescaped, so it must hold no quote, backslash or control character;
// the callers here pass plain literals.
RouteReply bad_request(std::string_view what) {
  return {"400 Bad Request", std::string(R"({"error":")").append(what).append("\"}")};
}
RouteReply not_found() { return {"404 Not Found", R"({"error":"Endpoint not found"})"}; }

RouteReply post_session(std::string_view body, const desktop::EventEmitterPtr& events, LocalServerState& state) {
  auto session = read_active_session(body);
  if (!session) return bad_request("Invalid session JSON");
  // Forced before the session is stored, so the slot, the event and the reply all show it as
  // joinable, whatever the game sent.
  if (!session->is_joinable) session->is_joinable = true;
  // Stores a copy, because the event and the reply below still read `session`.
  state.active_session.replace(*session);
  emit_event(events, "game-session-updated", record_text(*session));
  return ok(json::write_compact(json::object({{"session", object_form(*session)}, {"success", true}})));
}

RouteReply delete_session(const desktop::EventEmitterPtr& events, LocalServerState& state) {
  state.active_session.clear();
  // Emitted even when no session was stored, so listeners must accept a clear that changes
  // nothing.
  emit_event(events, "game-session-cleared", "{}");
  return ok(std::string(success_body));
}

RouteReply post_match_beacon(std::string_view body, const desktop::EventEmitterPtr& events, LocalServerState& state) {
  auto beacon = read_match_beacon(body);
  if (!beacon) return bad_request("Invalid match beacon JSON");
  state.match_beacon.replace(*beacon);
  emit_event(events, "match-beacon-created", record_text(*beacon));
  return ok(json::write_compact(json::object({{"beacon", object_form(*beacon)},
                                              {"message", beacon_broadcast_message},
                                              {"success", true}})));
}

RouteReply cancel_match_beacon(const desktop::EventEmitterPtr& events, LocalServerState& state) {
  // Taking reads and empties the slot under one lock, so two cancels at once cannot both report
  // the same beacon. With none stored the event still goes out, built from an empty optional.
  auto removed = state.match_beacon.take();
  emit_event(events, "match-beacon-cancelled", optional_record_text(removed));
  return ok(std::string(success_body));
}

// Touches no slot: the join is passed on as an event and not kept.
RouteReply post_match_joined(std::string_view body, const desktop::EventEmitterPtr& events) {
  auto joined = read_match_joined(body);
  if (!joined) return bad_request("Invalid match joined JSON");
  emit_event(events, "match-joined-from-game", record_text(*joined));
  return ok(std::string(success_body));
}

}  // namespace

std::string default_api_url(const std::optional<std::string>& api_url) {
  return api_url ? *api_url : std::string(DEFAULT_API_BASE_URL);
}

namespace {

// Every route but feedback, answered without waiting; the hold is released on return.
RouteReply answer_at_once(std::string_view method, std::string_view path, std::string_view body,
                          const desktop::EventEmitterPtr& events, LocalServerState& state, GameAccounts::Hold) {
  // Method and path are compared exactly, so "get" or "/api/profile/" ends in the 404 below, as
  // does a known path under a method it does not serve.
  if (method == "GET") {
    if (path == "/api/profile" || path == "/api/identity") return ok(record_text(state.user_profile.copy()));
    // A read that consumes: the pending join is handed out once, and the next poll finds the slot
    // empty. The match beacon below is copied instead and stays for later reads.
    if (path == "/api/pending-join") return ok(optional_record_text(state.pending_join.take()));
    if (path == "/api/match-beacon") return ok(optional_record_text(state.match_beacon.copy()));
  } else if (method == "POST") {
    if (path == "/api/session") return post_session(body, events, state);
    if (path == "/api/match-beacon") return post_match_beacon(body, events, state);
    if (path == "/api/match-beacon/cancel") return cancel_match_beacon(events, state);
    if (path == "/api/match-joined") return post_match_joined(body, events);
  } else if (method == "DELETE") {
    if (path == "/api/session") return delete_session(events, state);
    if (path == "/api/match-beacon") return cancel_match_beacon(events, state);
  }
  return not_found();
}

}  // namespace

asio::awaitable<RouteReply> route_request(std::string method, std::string target, std::string body,
                                          std::optional<std::string> game_key, desktop::EventEmitterPtr events,
                                          LocalServerState state, BackendPoster& backend) {
  // Answered before admission, because a browser's preflight does not carry the Authorization
  // value and would otherwise be refused.
  if (method == "OPTIONS") co_return ok("{}");
  // Held while the request reads and changes the slots and emits its event, so none of that can
  // land on the next account's sign-in; released before any reply is written.
  auto [standing, admitted] = state.games->admit(game_key);
  if (standing != GameAccounts::Standing::current) {
    // The refusal touches no slot, so the hold is given up before the reply is built.
    admitted.unlock();
    const bool signed_out = standing == GameAccounts::Standing::signed_out;
    co_return RouteReply{std::string(SIGNED_OUT_STATUS), std::string(signed_out ? SIGNED_OUT_BODY : KEY_NEEDED_BODY)};
  }
  // Without a '?' `find` gives npos and the whole target is kept; "/api/profile?x=1" becomes
  // "/api/profile". The view points into `target`, which lives in the coroutine's frame.
  const std::string_view path = std::string_view(target).substr(0, target.find('?'));
  if (method == "POST" && path == "/api/feedback") {
    auto feedback = read_in_game_feedback(body);
    if (!feedback) {
      admitted.unlock();
      co_return bad_request("Invalid feedback JSON payload");
    }
    // The hold is moved along with the feedback instead of being unlocked here, so the account
    // stays held up to the call.
    co_return co_await forward_feedback_to_api(std::move(*feedback), std::move(events), std::move(state), backend,
                                               std::move(admitted));
  }
  co_return answer_at_once(method, path, body, events, state, std::move(admitted));
}

}  // namespace tovren::local_server
