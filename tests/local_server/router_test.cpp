/*
 * Sends requests straight to the router, without sockets, and compares status, body and emitted
 * events with exact texts. A table covers single requests, each against a fresh state; the later
 * tests keep one state over several requests or prepare a stored session. The requests go through
 * route_once, which runs the router's coroutine to its end on a private event loop, so a reply and
 * its events are complete when route returns.
 */
#include "local_server/router.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "local_server/route_once.hpp"

namespace tovren::local_server {
namespace {

using testing::RecordedEvent;
using testing::RecordingApp;

// Leaves out the game key, which route_once then passes on as nullopt. The state is passed by
// value, yet the router's writes reach the caller, because copies share their cells.
RouteReply route(std::string method, std::string target, std::string body, std::shared_ptr<RecordingApp> app,
                 LocalServerState state) {
  return test::route_once(std::move(method), std::move(target), std::move(body), std::move(app), std::move(state));
}

constexpr const char* null_profile = R"({"userId":null,"displayName":null,"email":null})";
constexpr const char* not_found = R"({"error":"Endpoint not found"})";
constexpr const char* success = R"({"success":true})";
// One beacon in three key orders: as a client might post it, in the fixed field order used for
// stored beacons and events, and with sorted keys as the POST reply embeds it. The comparisons are
// on text, so the order matters.
constexpr const char* beacon_body = R"({"region":"eu","appId":"g","sessionId":"s","maxPlayers":4,"currentPlayers":1,"mode":"duo","message":"m"})";
constexpr const char* beacon_record = R"({"appId":"g","sessionId":"s","currentPlayers":1,"maxPlayers":4,"mode":"duo","region":"eu","message":"m"})";
constexpr const char* beacon_sorted = R"({"appId":"g","currentPlayers":1,"maxPlayers":4,"message":"m","mode":"duo","region":"eu","sessionId":"s"})";

void no_setup(LocalServerState&) {}
// The quotation marks in the name make the profile replies show JSON escaping.
void signed_in(LocalServerState& s) { s.user_profile.replace(LocalUserProfile{"u1", "Ann \"A\"", "ann@example.test"}); }
void join_pending(LocalServerState& s) { s.pending_join.replace(PendingJoinSession{"g", "s9"}); }
void beacon_stored(LocalServerState& s) {
  // Positional fields: 1 is the current number of players and 4 the maximum, the reverse of the
  // order in beacon_body.
  s.match_beacon.replace(MatchBeaconPayload{"g", "s", 1, 4, "duo", "eu", "m"});
}

TEST(Router, EndpointsRepliesAndEvents) {
  struct Case {
    const char* what;
    std::function<void(LocalServerState&)> setup;
    std::string method, target, body;
    RouteReply expected;
    // The complete list in order. An empty list means that the request must emit nothing, as with
    // a body that fails to parse.
    std::vector<RecordedEvent> events;
  };
  // The path is compared exactly once the query is cut off at the first question mark:
  // "/api/identity?x=1?y" matches, while a trailing slash, a percent escape or a lower-case method
  // gives 404. OPTIONS gets {} for whatever target. In a session, a missing isJoinable becomes
  // true and a fractional maxPlayers such as 1.5 is refused. Metadata keys come out sorted, so
  // {"b":1,"a":2} is emitted as {"a":2,"b":1}. Cancelling a beacon emits the one removed, or null
  // if none was stored.
  const std::vector<Case> cases = {
      {"profile before sign-in", no_setup, "GET", "/api/profile", "", {"200 OK", null_profile}, {}},
      {"profile", signed_in, "GET", "/api/profile", "ignored",
       {"200 OK", R"({"userId":"u1","displayName":"Ann \"A\"","email":"ann@example.test"})"}, {}},
      {"identity with a query", signed_in, "GET", "/api/identity?x=1?y", "",
       {"200 OK", R"({"userId":"u1","displayName":"Ann \"A\"","email":"ann@example.test"})"}, {}},
      {"trailing slash", no_setup, "GET", "/api/profile/", "", {"404 Not Found", not_found}, {}},
      {"lower-case method", no_setup, "get", "/api/profile", "", {"404 Not Found", not_found}, {}},
      {"HEAD", no_setup, "HEAD", "/api/profile", "", {"404 Not Found", not_found}, {}},
      {"percent-encoded path", no_setup, "GET", "/api/%70rofile", "", {"404 Not Found", not_found}, {}},
      {"fragment is part of the path", no_setup, "GET", "/api/profile#x", "", {"404 Not Found", not_found}, {}},
      {"unknown path", no_setup, "GET", "/api/user", "", {"404 Not Found", not_found}, {}},
      {"nested unknown path", no_setup, "GET", "/api/session/pending-join", "", {"404 Not Found", not_found}, {}},
      {"GET of a POST path", no_setup, "GET", "/api/session", "", {"404 Not Found", not_found}, {}},
      {"POST of a GET path", no_setup, "POST", "/api/profile", "{}", {"404 Not Found", not_found}, {}},
      {"OPTIONS anywhere", no_setup, "OPTIONS", "/nowhere", "", {"200 OK", "{}"}, {}},
      {"OPTIONS with any target text", no_setup, "OPTIONS", "*", "x", {"200 OK", "{}"}, {}},
      {"pending join", join_pending, "GET", "/api/pending-join", "", {"200 OK", R"({"appId":"g","sessionId":"s9"})"}, {}},
      {"no pending join", no_setup, "GET", "/api/pending-join", "", {"200 OK", "null"}, {}},
      {"stored beacon", beacon_stored, "GET", "/api/match-beacon", "", {"200 OK", beacon_record}, {}},
      {"no beacon", no_setup, "GET", "/api/match-beacon", "", {"200 OK", "null"}, {}},
      {"post empty session", no_setup, "POST", "/api/session", "{}",
       {"200 OK",
        R"({"session":{"appId":null,"currentPlayers":null,"isJoinable":true,"maxPlayers":null,"metadata":null,"sessionId":null,"status":null},"success":true})"},
       {{"game-session-updated",
         R"({"appId":null,"sessionId":null,"maxPlayers":null,"currentPlayers":null,"isJoinable":true,"status":null,"metadata":null})"}}},
      {"post session not joinable", no_setup, "POST", "/api/session",
       R"({"appId":"g","isJoinable":false,"metadata":{"b":1,"a":2}})",
       {"200 OK",
        R"({"session":{"appId":"g","currentPlayers":null,"isJoinable":false,"maxPlayers":null,"metadata":{"a":2,"b":1},"sessionId":null,"status":null},"success":true})"},
       {{"game-session-updated",
         R"({"appId":"g","sessionId":null,"maxPlayers":null,"currentPlayers":null,"isJoinable":false,"status":null,"metadata":{"a":2,"b":1}})"}}},
      {"bad session", no_setup, "POST", "/api/session", R"({"maxPlayers":1.5})",
       {"400 Bad Request", R"({"error":"Invalid session JSON"})"}, {}},
      {"session body missing", no_setup, "POST", "/api/session", "", {"400 Bad Request", R"({"error":"Invalid session JSON"})"}, {}},
      {"delete session with none stored", no_setup, "DELETE", "/api/session", "", {"200 OK", success},
       {{"game-session-cleared", "{}"}}},
      {"post beacon", no_setup, "POST", "/api/match-beacon", beacon_body,
       {"200 OK", std::string(R"({"beacon":)") + beacon_sorted + R"(,"message":"Match beacon broadcasted to Orvel","success":true})"},
       {{"match-beacon-created", beacon_record}}},
      {"bad beacon", no_setup, "POST", "/api/match-beacon", "[]", {"400 Bad Request", R"({"error":"Invalid match beacon JSON"})"}, {}},
      {"delete beacon", beacon_stored, "DELETE", "/api/match-beacon", "", {"200 OK", success},
       {{"match-beacon-cancelled", beacon_record}}},
      {"delete beacon with none stored", no_setup, "DELETE", "/api/match-beacon", "", {"200 OK", success},
       {{"match-beacon-cancelled", "null"}}},
      {"cancel beacon by POST, body ignored", beacon_stored, "POST", "/api/match-beacon/cancel", "not json",
       {"200 OK", success}, {{"match-beacon-cancelled", beacon_record}}},
      {"match joined", no_setup, "POST", "/api/match-joined", R"({"beaconId":"b1","sessionId":"s1"})", {"200 OK", success},
       {{"match-joined-from-game", R"({"sessionId":"s1","beaconId":"b1"})"}}},
      {"bad match joined", no_setup, "POST", "/api/match-joined", "{\"beaconId\":1}",
       {"400 Bad Request", R"({"error":"Invalid match joined JSON"})"}, {}},
      {"bad feedback", no_setup, "POST", "/api/feedback", "null",
       {"400 Bad Request", R"({"error":"Invalid feedback JSON payload"})"}, {}},
      {"feedback while signed out", no_setup, "POST", "/api/feedback", R"({"title":"t"})",
       {"401 Unauthorized",
        R"({"error":"Player is not logged into Orvel. Please launch the game through the launcher to submit feedback."})"},
       {{"in-game-feedback-received",
         R"({"appId":null,"category":null,"title":"t","content":null,"metadata":null,"source":"godot_sdk"})"}}},
  };
  // A new recorder and state for each case keep events and stored values from leaking into the
  // next one.
  for (const Case& c : cases) {
    auto app = std::make_shared<RecordingApp>();
    LocalServerState state = new_local_server_state();
    c.setup(state);
    EXPECT_EQ(route(c.method, c.target, c.body, app, state), c.expected) << c.what;
    EXPECT_EQ(app->events(), c.events) << c.what;
  }
}

TEST(Router, SlotsFollowTheRequests) {
  auto app = std::make_shared<RecordingApp>();
  LocalServerState state = new_local_server_state();

  join_pending(state);
  // Reading the pending join also takes it, so the same request then gets null.
  EXPECT_EQ(route("GET", "/api/pending-join", "", app, state).body, R"({"appId":"g","sessionId":"s9"})");
  EXPECT_EQ(route("GET", "/api/pending-join", "", app, state).body, "null");

  route("POST", "/api/match-beacon", beacon_body, app, state);
  // A beacon is only copied by GET: it stays until it is deleted.
  EXPECT_EQ(route("GET", "/api/match-beacon", "", app, state).body, beacon_record);
  EXPECT_EQ(route("GET", "/api/match-beacon", "", app, state).body, beacon_record);
  route("DELETE", "/api/match-beacon", "", app, state);
  EXPECT_EQ(route("GET", "/api/match-beacon", "", app, state).body, "null");

  route("POST", "/api/session", R"({"appId":"g","sessionId":"s"})", app, state);
  ASSERT_TRUE(state.active_session.copy());
  // The posted body had no isJoinable, so the default is what was stored.
  EXPECT_EQ(state.active_session.copy()->is_joinable, true);
  // A refused body leaves the stored session alone.
  route("POST", "/api/session", R"({"appId":"g","appId":"h"})", app, state);
  // The refused body names appId twice, "g" and then "h". Had the last key won, "h" would be
  // stored here.
  EXPECT_EQ(state.active_session.copy()->app_id, "g");
  route("DELETE", "/api/session", "", app, state);
  EXPECT_FALSE(state.active_session.copy());
}

// The session's app id fills in only for a body without appId: {"title":"t"} is emitted with
// "from-session", while an explicit empty string stays empty. With no session, or one without an
// id, appId is null. A missing source becomes "godot_sdk"; a given one is kept.
TEST(Router, FeedbackTakesItsAppIdFromTheStoredSession) {
  struct Case {
    std::optional<ActiveSession> session;
    std::string body;
    std::string emitted;
  };
  const std::vector<Case> cases = {
      {ActiveSession{.app_id = "from-session"}, R"({"title":"t"})",
       R"({"appId":"from-session","category":null,"title":"t","content":null,"metadata":null,"source":"godot_sdk"})"},
      {ActiveSession{.app_id = "from-session"}, R"({"appId":"","source":"unity"})",
       R"({"appId":"","category":null,"title":null,"content":null,"metadata":null,"source":"unity"})"},
      {ActiveSession{}, R"({})",
       R"({"appId":null,"category":null,"title":null,"content":null,"metadata":null,"source":"godot_sdk"})"},
      {std::nullopt, R"({"metadata":{"z":1,"a":[]}})",
       R"({"appId":null,"category":null,"title":null,"content":null,"metadata":{"a":[],"z":1},"source":"godot_sdk"})"},
  };
  for (const Case& c : cases) {
    auto app = std::make_shared<RecordingApp>();
    LocalServerState state = new_local_server_state();
    // The optional goes in as it is, so nullopt leaves the slot empty, whereas ActiveSession{}
    // stores a session that has no app id.
    state.active_session.replace(c.session);
    // No auth token is stored, so each case ends in 401. The event is emitted all the same, which
    // lets the test read the completed feedback without a web API.
    EXPECT_EQ(route("POST", "/api/feedback", c.body, app, state).status, "401 Unauthorized");
    EXPECT_EQ(app->events(), (std::vector<RecordedEvent>{{"in-game-feedback-received", c.emitted}})) << c.body;
  }
}

}  // namespace
}  // namespace tovren::local_server
