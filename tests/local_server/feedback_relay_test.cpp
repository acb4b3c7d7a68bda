#include <gtest/gtest.h>

#include "local_server/feedback_forward.hpp"
#include "local_server/loopback_client.hpp"
#include "local_server/route_once.hpp"
#include "local_server/running_server.hpp"
#include "support/http_stub.hpp"

namespace tovren::local_server {
namespace {

using namespace std::chrono_literals;
using testing::RecordedEvent;
using testing::RecordingApp;
using tovren::test::HttpStub;
using tovren::test::StubReply;

constexpr const char* feedback_body = R"({"title":"Crash","content":"on load","metadata":{"b":2,"a":1}})";
constexpr const char* forwarded =
    R"({"appId":"game-1","category":null,"title":"Crash","content":"on load","metadata":{"a":1,"b":2},"source":"godot_sdk"})";

TEST(FeedbackRelay, TheWebApiAnswerComesBackToTheGame) {
  struct Case {
    const char* what;
    StubReply web_api;
    RouteReply expected;
  };
  const std::vector<Case> cases = {
      {"created", {.status = 201, .body = R"({"id":7})"}, {"200 OK", R"({"id":7})"}},
      {"no content", {.status = 204}, {"200 OK", ""}},
      {"refused", {.status = 422, .body = R"({"error":"title too long"})"},
       {"422 Unprocessable Entity", R"({"error":"title too long"})"}},
      {"teapot", {.status = 418, .body = "short and stout"}, {"418 I'm a teapot", "short and stout"}},
      {"code without a phrase", {.status = 499, .body = "{}"}, {"499 Error", "{}"}},
      {"invalid UTF-8", {.status = 500, .body = "bad \xFF\xC3 end"},
       {"500 Internal Server Error", "bad \xEF\xBF\xBD\xEF\xBF\xBD end"}},
      {"body cut short", {.status = 200, .body = "{\"par", .announced_length = 100}, {"200 OK", "{}"}},
  };
  // As long as real bearer tokens are, so the header text lives on the heap.
  const std::string token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJwbGF5ZXIifQ.c2lnbmF0dXJlLW9mLXRoZS10b2tlbg";
  for (const Case& c : cases) {
    HttpStub stub;
    stub.on("POST", "/api/feedback", c.web_api);
    auto app = std::make_shared<RecordingApp>();
    LocalServerState state = new_local_server_state();
    state.auth_token.replace(std::optional<std::string>(token));
    state.api_url.replace(stub.url("/api//"));
    state.active_session.replace(ActiveSession{.app_id = "game-1"});

    EXPECT_EQ(test::route_once("POST", "/api/feedback", feedback_body, app, state), c.expected) << c.what;
    EXPECT_EQ(app->events(), (std::vector<RecordedEvent>{{"in-game-feedback-received", forwarded}})) << c.what;
    auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 1u) << c.what;
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/feedback");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer " + token);
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    EXPECT_EQ(requests[0].body, forwarded);
  }
}

TEST(FeedbackRelay, NothingIsSentWithoutASafeTokenAndAddress) {
  HttpStub stub;
  stub.on("POST", "/api/feedback", StubReply{.status = 201, .body = "{}"});
  struct Case {
    const char* what;
    std::optional<std::string> token;
    std::optional<std::string> api_url;
    std::string status;
    std::string body_start;
    std::size_t requests_sent;
  };
  const std::vector<Case> cases = {
      {"signed out", std::nullopt, stub.url("/api"), "401 Unauthorized",
       R"({"error":"Player is not logged into Orvel. Please launch the game through the launcher to submit feedback."})", 0},
      {"empty token is still a token", "", stub.url("/api"), "200 OK", "{}", 1},
      {"token with a line break", "tok\r\nX-Injected: 1", stub.url("/api"), "502 Bad Gateway",
       R"({"error":"Failed to reach backend: the player's token holds a control character"})", 0},
      {"plain http to another machine", "tok", "http://api.example.invalid/api", "502 Bad Gateway",
       R"({"error":"Failed to reach backend: refusing to send the player's token to http://api.example.invalid/api/feedback)", 0},
      {"empty base", "tok", "", "502 Bad Gateway", R"({"error":"Failed to reach backend: )", 0},
      {"nobody listening", "tok", "http://127.0.0.1:1/api", "502 Bad Gateway", R"({"error":"Failed to reach backend: )", 0},
  };
  for (const Case& c : cases) {
    stub.clear_requests();
    auto app = std::make_shared<RecordingApp>();
    LocalServerState state = new_local_server_state();
    state.auth_token.replace(c.token);
    if (c.api_url) state.api_url.replace(*c.api_url);
    RouteReply reply = test::route_once("POST", "/api/feedback", "{}", app, state);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_TRUE(reply.body.starts_with(c.body_start)) << c.what << ": " << reply.body;
    EXPECT_EQ(stub.requests().size(), c.requests_sent) << c.what;
    EXPECT_EQ(app->events_named("in-game-feedback-received").size(), 1u) << c.what;
  }
}

TEST(FeedbackRelay, AWebApiSlowerThanTheDeadlineClosesTheConnectionWithoutAReply) {
  HttpStub stub;
  stub.on("POST", "/api/feedback", StubReply{.status = 201, .body = "{}", .head_delay = 1200ms});
  auto app = std::make_shared<RecordingApp>();
  LocalServerState state = new_local_server_state();
  state.auth_token.replace(std::optional<std::string>("tok"));
  state.api_url.replace(stub.url("/api"));
  test::RunningServer server(app, state, 300ms);
  ASSERT_TRUE(server.port());

  const std::string body = R"({"title":"late"})";
  auto received = test::round_trip(
      *server.port(),
      "POST /api/feedback HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body, 2000ms);
  EXPECT_TRUE(received.closed);
  EXPECT_EQ(received.bytes, "");
  // What the router did before the wait stands.
  EXPECT_EQ(app->events_named("in-game-feedback-received").size(), 1u);
  // The abandoned forward does not hold the server up.
  EXPECT_TRUE(test::round_trip(*server.port(), "GET /api/profile HTTP/1.1\r\n\r\n", 2000ms).bytes.starts_with("HTTP/1.1 200 OK"));
}

TEST(FeedbackRelay, RelayedStatusTexts) {
  struct Case {
    int code;
    std::string text;
  };
  const std::vector<Case> cases = {{200, "200 OK"},          {201, "200 OK"},
                                   {299, "200 OK"},          {301, "301 Moved Permanently"},
                                   {404, "404 Not Found"},   {413, "413 Payload Too Large"},
                                   {420, "420 Error"},       {599, "599 Error"}};
  for (const Case& c : cases) EXPECT_EQ(relayed_status(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace tovren::local_server
