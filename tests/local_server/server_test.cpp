/*
 * Runs the server on real loopback connections and compares its replies byte for byte. The
 * fixtures start a server on a free port and keep a copy of its state, so tests set up cells
 * directly and see effects through replies and recorded events. Further tests choose their own
 * limits to exercise slow heads, a full set of connections, a port already in use and a process
 * out of descriptors. Timing carries much of the proof: a timeout that must not be the cause of a
 * close is set longer than the test waits.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "local_server/loopback_client.hpp"
#include "local_server/running_server.hpp"
#include "local_server/http_framing.hpp"
#include "support/http_stub.hpp"
#include "platform/log.hpp"

namespace tovren::local_server {
namespace {

using namespace std::chrono_literals;
using test::round_trip;
using test::LoopbackClient;
using test::RunningServer;
using testing::RecordedEvent;
using testing::RecordingApp;

// Builds the whole expected reply. The length is the body's size in bytes, not characters: the ë
// in the test profile counts as two.
std::string http(std::string_view status, std::string_view body) {
  return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

// The reply to a request with an allowed Origin: three extra headers stand between Content-Type
// and Content-Length, and the origin is echoed without the spaces around it.
std::string http_cors(std::string_view status, std::string_view body, std::string_view origin) {
  return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: application/json; charset=utf-8\r\n" +
         "Access-Control-Allow-Origin: " + std::string(origin) + "\r\n" +
         "Access-Control-Allow-Methods: GET, POST, DELETE, OPTIONS\r\n" +
         "Access-Control-Allow-Headers: Content-Type, Authorization\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + std::string(body);
}

// These refusals carry neither a charset nor a Content-Length; the client learns where the body
// ends from the closing of the connection.
const std::string forbidden =
    "HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{\"error\":\"Forbidden origin\"}";
const std::string bad_request =
    "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
    "{\"error\":\"Malformed request headers\"}";
const std::string too_large =
    "HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
    "{\"error\":\"Payload too large\"}";
const std::string profile = R"({"userId":"u1","displayName":"Zoë","email":null})";
const std::string not_found = R"({"error":"Endpoint not found"})";

// Gives each test its own server. The fixture and the server hold copies of one state, so a value
// a test writes to a cell is what the running server finds on the next request.
class LocalServer : public ::testing::Test {
 protected:
  void SetUp() override {
    state.user_profile.replace(LocalUserProfile{"u1", "Zoë", std::nullopt});
    // The connection deadline is short because some tests have to sit through it.
    server = std::make_unique<RunningServer>(app, state, 1500ms);
    // A failed bind ends SetUp here, before the empty optional would be dereferenced.
    ASSERT_TRUE(server->port());
    port = *server->port();
  }

  std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
  LocalServerState state = new_local_server_state();
  // Declared after app and state, so it is destroyed before them: its destructor stops the runtime
  // and joins the thread while the fixture still holds both.
  std::unique_ptr<RunningServer> server;
  std::uint16_t port = 0;
};

TEST_F(LocalServer, RawRequestsGetExactReplies) {
  // Exactly 2097152 bytes, the largest body accepted: two for the object and the rest JSON
  // whitespace, which the parser skips. One byte more in Content-Length gets the 413 reply.
  const std::string max_body = "{}" + std::string(2097152 - 2, ' ');
  struct Case {
    const char* what;
    // Requests that contain a NUL are built with an explicit length (42 and 11 bytes), since a
    // string made from a bare literal would end at the NUL.
    std::string request;
    std::string reply;  // empty: closed without a reply
  };
  // Requests that break several rules pin the order of the checks: malformed headers give 400 even
  // with an oversized length, and an oversized length gives 413 even with a foreign origin.
  // Content-Length 18446744073709551615 is the largest 64-bit value and is too large; one more no
  // longer fits and counts as 0, so the body is taken as empty and refused as session JSON. A
  // chunked body is likewise seen as empty.
  const std::vector<Case> cases = {
      {"profile", "GET /api/profile HTTP/1.1\r\nHost: 127.0.0.1:27088\r\n\r\n", http("200 OK", profile)},
      {"no protocol version", "GET /api/identity?v=2\r\n\r\n", http("200 OK", profile)},
      {"host localhost", "GET /api/profile HTTP/1.1\r\nHost: localhost\r\n\r\n", http("200 OK", profile)},
      {"host [::1] with port", "GET /api/profile HTTP/1.1\r\nhost: [::1]:27088\r\n\r\n", http("200 OK", profile)},
      {"rebound host name", "GET /api/profile HTTP/1.1\r\nHost: attacker.example:27088\r\n\r\n", forbidden},
      {"rebound host, allowed origin", "GET /api/profile HTTP/1.1\r\nHost: attacker.example\r\nOrigin: http://localhost:1\r\n\r\n",
       forbidden},
      {"allowed origin echoed", "GET /api/profile HTTP/1.1\r\nOrigin:   http://127.0.0.1:5173  \r\n\r\n",
       http_cors("200 OK", profile, "http://127.0.0.1:5173")},
      {"page origin", "OPTIONS /api/anything HTTP/1.1\r\nOrigin: tovren://localhost\r\n\r\n",
       http_cors("200 OK", "{}", "tovren://localhost")},
      {"foreign origin", "GET /api/profile HTTP/1.1\r\nOrigin: https://localhost:5173\r\n\r\n", forbidden},
      {"origin with user info", "GET /api/profile HTTP/1.1\r\nOrigin: http://localhost:1@evil.test\r\n\r\n", forbidden},
      {"origin with a path", "GET /api/profile HTTP/1.1\r\nOrigin: http://127.0.0.1:1/x\r\n\r\n", forbidden},
      {"origin without a port", "GET /api/profile HTTP/1.1\r\nOrigin: http://localhost:\r\n\r\n", forbidden},
      {"cross-site image", "GET /api/profile HTTP/1.1\r\nSec-Fetch-Site: cross-site\r\nSec-Fetch-Dest: image\r\n\r\n",
       forbidden},
      {"same-site page", "GET /api/profile HTTP/1.1\r\nSec-Fetch-Site: same-site\r\n\r\n", forbidden},
      {"cross-site post with a foreign origin",
       "POST /api/match-joined HTTP/1.1\r\nOrigin: http://evil.test\r\nSec-Fetch-Site: cross-site\r\nContent-Length: 2\r\n\r\n{}",
       forbidden},
      {"cross-site from the launcher's page",
       "GET /api/profile HTTP/1.1\r\nOrigin: tovren://localhost\r\nSec-Fetch-Site: cross-site\r\n\r\n",
       http_cors("200 OK", profile, "tovren://localhost")},
      {"same-origin fetch metadata", "GET /api/profile HTTP/1.1\r\nSec-Fetch-Site: same-origin\r\n\r\n",
       http("200 OK", profile)},
      {"duplicate host", "GET /api/profile HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: attacker.example\r\n\r\n", bad_request},
      {"duplicate origin",
       "GET /api/profile HTTP/1.1\r\nOrigin: http://localhost:1\r\nOrigin: http://localhost:1\r\n\r\n", bad_request},
      {"space before the colon", "GET /api/profile HTTP/1.1\r\nHost : attacker.example\r\n\r\n", bad_request},
      {"bare CR in an allowed origin is never echoed",
       "GET /api/profile HTTP/1.1\r\nOrigin: http://localhost:1\rSet-Cookie: a=b\r\n\r\n", bad_request},
      {"NUL in a header value", std::string("GET /api/profile HTTP/1.1\r\nX-Note: a\0b\r\n\r\n", 42), bad_request},
      {"folded header", "GET /api/profile HTTP/1.1\r\nX-Note: a\r\n b\r\n\r\n", bad_request},
      {"malformed before size",
       "POST /api/session HTTP/1.1\r\nHost : x\r\nContent-Length: 2097153\r\n\r\n", bad_request},
      {"null origin", "OPTIONS / HTTP/1.1\r\nOrigin: null\r\n\r\n", forbidden},
      {"empty origin", "GET /api/profile HTTP/1.1\r\nOrigin:\r\n\r\n", forbidden},
      {"size before origin", "POST /api/session HTTP/1.1\r\nOrigin: http://evil.test\r\nContent-Length: 2097153\r\n\r\n",
       too_large},
      {"largest length", "POST /api/session HTTP/1.1\r\nContent-Length: 18446744073709551615\r\n\r\n", too_large},
      {"overflowing length is 0", "POST /api/session HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n\r\n{}",
       http("400 Bad Request", R"({"error":"Invalid session JSON"})")},
      {"largest body", "POST /api/match-joined HTTP/1.1\r\nContent-Length: 2097152\r\n\r\n" + max_body,
       http("200 OK", R"({"success":true})")},
      {"pipelined second request ignored",
       "GET /api/profile HTTP/1.1\r\n\r\nDELETE /api/session HTTP/1.1\r\n\r\n", http("200 OK", profile)},
      {"unknown endpoint", "GET /api/user HTTP/1.1\r\n\r\n", http("404 Not Found", not_found)},
      {"chunked body is not read", "POST /api/match-joined HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
       http("400 Bad Request", R"({"error":"Invalid match joined JSON"})")},
      {"invalid UTF-8 in the target", "GET /api/pro\xFF" "file HTTP/1.1\r\n\r\n", http("404 Not Found", not_found)},
      {"binary garbage with a blank line", std::string("\x00\x01\xFE\xFF \x02\x03\r\n\r\n", 11),
       http("404 Not Found", not_found)},
      {"one-token request line", "GET\r\n\r\n", ""},
      {"empty first line", "\r\nGET /api/profile HTTP/1.1\r\n\r\n", ""},
  };
  for (const Case& c : cases) {
    auto received = round_trip(port, c.request);
    // Checked apart from the bytes, because a connection left open without a reply would also
    // match an empty expectation.
    EXPECT_TRUE(received.closed) << c.what;
    EXPECT_EQ(received.bytes, c.reply) << c.what;
  }
}

// A web page can make the browser send requests without an Origin (an image, a no-cors fetch);
// their fetch metadata gives them away, and the pending join stays for the game.
TEST_F(LocalServer, BrowserRequestsFromOtherSitesTakeNothing) {
  state.pending_join.replace(PendingJoinSession{"g", "s9"});
  for (const std::string site : {"cross-site", "same-site"}) {
    EXPECT_EQ(round_trip(port, "GET /api/pending-join HTTP/1.1\r\nHost: 127.0.0.1:27088\r\nSec-Fetch-Site: " + site +
                                   "\r\nSec-Fetch-Mode: no-cors\r\nSec-Fetch-Dest: image\r\n\r\n")
                  .bytes,
              forbidden)
        << site;
    // The router emits game-session-cleared even when no session is stored, so the empty event
    // list at the end shows that this request never got that far.
    EXPECT_EQ(round_trip(port, "DELETE /api/session HTTP/1.1\r\nSec-Fetch-Site: " + site + "\r\n\r\n").bytes, forbidden)
        << site;
  }
  // A GET that reached the router would have taken the value, so receiving it here proves that the
  // refused ones did not.
  EXPECT_EQ(round_trip(port, "GET /api/pending-join HTTP/1.1\r\nHost: 127.0.0.1:27088\r\n\r\n").bytes,
            http("200 OK", R"({"appId":"g","sessionId":"s9"})"));
  EXPECT_TRUE(app->events().empty());
}

TEST_F(LocalServer, PeersThatStopEarly) {
  struct Case {
    const char* what;
    std::string sent;
    // True closes only the client's sending half: the server sees the end of the input and can
    // still reply.
    bool close_sending;
    std::string reply;
  };
  // Closing the sending side ends a body early, and the 16 bytes that came of the promised 100 are
  // handled as the whole body. On a connection still open, 2 of 100 bytes are no end, so the
  // server waits until the deadline and sends nothing. A head without its blank line gets no
  // reply, whether or not the sending side is closed.
  const std::vector<Case> cases = {
      {"short body, sending side closed", "POST /api/match-joined HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"beaconId\":\"b\"}",
       true, http("200 OK", R"({"success":true})")},
      {"short body, still connected", "POST /api/match-joined HTTP/1.1\r\nContent-Length: 100\r\n\r\n{}", false, ""},
      {"nothing sent", "", false, ""},
      {"head cut off, sending side closed", "GET /api/profile HTTP/1.1\r\n", true, ""},
      {"binary garbage, still connected", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), false, ""},
  };
  // All at once, so the deadline cases share one wait.
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  for (const Case& c : cases) {
    clients.push_back(std::make_unique<LoopbackClient>(port));
    ASSERT_TRUE(clients.back()->connected());
    clients.back()->send(c.sent);
    if (c.close_sending) clients.back()->shutdown_sending();
  }
  // The clients are read in turn, but their deadlines started at about the same moment, so the
  // whole loop takes little more than one deadline.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Without a reply the connection ends at the 1.5 s deadline.
    auto received = clients[i]->receive(10s);
    EXPECT_TRUE(received.closed) << cases[i].what;
    EXPECT_EQ(received.bytes, cases[i].reply) << cases[i].what;
  }
  // Only the completed body reached the router.
  EXPECT_EQ(app->events(), (std::vector<RecordedEvent>{{"match-joined-from-game", R"({"sessionId":null,"beaconId":"b"})"}}));
}

TEST_F(LocalServer, EventsAndStateThroughRealConnections) {
  state.pending_join.replace(PendingJoinSession{"g", "s9"});
  // The first GET empties the slot; the second, on a new connection, shows that the change
  // outlives the connection that made it.
  EXPECT_EQ(round_trip(port, "GET /api/pending-join HTTP/1.1\r\n\r\n").bytes, http("200 OK", R"({"appId":"g","sessionId":"s9"})"));
  EXPECT_EQ(round_trip(port, "GET /api/pending-join HTTP/1.1\r\n\r\n").bytes, http("200 OK", "null"));

  const std::string session = R"({"sessionId":"s1","maxPlayers":4})";
  EXPECT_EQ(round_trip(port, "POST /api/session HTTP/1.1\r\nContent-Length: " + std::to_string(session.size()) + "\r\n\r\n" + session)
                .bytes,
            http("200 OK",
                 R"({"session":{"appId":null,"currentPlayers":null,"isJoinable":true,"maxPlayers":4,"metadata":null,"sessionId":"s1","status":null},"success":true})"));
  EXPECT_EQ(round_trip(port, "DELETE /api/session HTTP/1.1\r\n\r\n").bytes, http("200 OK", R"({"success":true})"));
  // Each round trip ends before the next begins, so the order of the events is fixed.
  EXPECT_EQ(app->events(),
            (std::vector<RecordedEvent>{
                {"game-session-updated",
                 R"({"appId":null,"sessionId":"s1","maxPlayers":4,"currentPlayers":null,"isJoinable":true,"status":null,"metadata":null})"},
                {"game-session-cleared", "{}"}}));
}

TEST_F(LocalServer, SixtyFourParallelClientsAreAllAnswered) {
  constexpr int clients = 64;
  std::vector<std::string> replies(clients);
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    // Each thread writes only to its own element, and the vector was sized beforehand and does not
    // move, so no lock is needed. The replies are compared after the joins.
    threads.emplace_back([this, i, &replies] { replies[i] = round_trip(port, "GET /api/profile HTTP/1.1\r\n\r\n").bytes; });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < clients; ++i) EXPECT_EQ(replies[i], http("200 OK", profile)) << "client " << i;
}

// These servers keep connections for 30 s, so an early close is the server's own decision.
class PatientServer : public ::testing::Test {
 protected:
  void SetUp() override {
    state.user_profile.replace(LocalUserProfile{"u1", "Zoë", std::nullopt});
    // The tests wait at most 10 s for a close, so the 30 s connection timeout cannot be what they
    // see.
    server = std::make_unique<RunningServer>(app, state, 30s);
    ASSERT_TRUE(server->port());
    port = *server->port();
  }

  std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
  LocalServerState state = new_local_server_state();
  std::unique_ptr<RunningServer> server;
  std::uint16_t port = 0;
};

TEST_F(PatientServer, OversizedHeadIsRefusedWithoutWaitingForTheDeadline) {
  LoopbackClient client(port);
  ASSERT_TRUE(client.connected());
  // No blank line is ever sent, so this head could never be answered as a request. Its 70000
  // filler bytes alone make the server give up, and it closes without sending a refusal.
  client.send("GET /api/profile HTTP/1.1\r\nX-Filler: " + std::string(70000, 'a'));
  auto received = client.receive(10s);
  EXPECT_TRUE(received.closed);
  EXPECT_EQ(received.bytes, "");
}

// A connection that has not sent its whole head in time is closed long before the deadline; one
// whose head came keeps its connection for its body, however long the head time has passed.
TEST(LocalServerLimits, AHeadThatDoesNotComeInTimeEndsTheConnection) {
  auto app = std::make_shared<RecordingApp>();
  RunningServer server(app, new_local_server_state(), ServerOptions{.port = 0, .connection_timeout = 30s, .head_timeout = 400ms});
  ASSERT_TRUE(server.port());
  LoopbackClient slow_body(*server.port());
  LoopbackClient slow_head(*server.port());
  ASSERT_TRUE(slow_body.connected() && slow_head.connected());
  // The head is complete and 8 of the 16 body bytes follow. The other 8 are sent only after the
  // other connection has been closed, and together they form {"beaconId":"b"}.
  slow_body.send("POST /api/match-joined HTTP/1.1\r\nContent-Length: 16\r\n\r\n{\"beacon");
  // Two whole lines but no blank line, so this head stays unfinished.
  slow_head.send("GET /api/profile HTTP/1.1\r\nHost: 127.0.0.1\r\n");

  // Returns as soon as the server closes. Within 10 s that can be the 400 ms head timeout but not
  // the 30 s connection timeout.
  const auto closed = slow_head.receive(10s);
  EXPECT_TRUE(closed.closed);
  EXPECT_EQ(closed.bytes, "");
  // The body's connection is older than the head's, so its head timer has passed as well.
  slow_body.send("Id\":\"b\"}");
  EXPECT_EQ(slow_body.receive(10s).bytes, http("200 OK", R"({"success":true})"));
}

// Slow senders that fill every place, and reopen whatever the server closes, keep no game out:
// each new connection takes the place of the longest-idle sender. The head timer is longer than
// the test, so only that hand-over can let the games in.
TEST(LocalServerLimits, GamesAreAnsweredThroughAFloodOfSlowConnections) {
  auto app = std::make_shared<RecordingApp>();
  LocalServerState state = new_local_server_state();
  state.user_profile.replace(LocalUserProfile{"u1", "Zoë", std::nullopt});
  constexpr std::size_t places = 16;
  RunningServer server(app, state,
                       ServerOptions{.port = 0, .connection_timeout = 120s, .head_timeout = 120s, .max_connections = places});
  ASSERT_TRUE(server.port());
  const std::uint16_t port = *server.port();

  std::atomic<bool> flooding{true};
  std::atomic<int> reopened{0};
  std::thread flood([&] {
    // The senders go round this text again and again. It contains no blank line, not even where
    // its end meets its beginning, so the server never sees a complete head.
    const std::string head = "GET /api/profile HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: ";
    std::vector<std::unique_ptr<LoopbackClient>> senders;
    std::vector<std::size_t> sent;
    // 40 senders compete for 16 places, so they cannot all be held at once and the server has to
    // close some to admit others.
    for (std::size_t i = 0; i < places + 24; ++i) {
      senders.push_back(std::make_unique<LoopbackClient>(port));
      sent.push_back(0);
    }
    while (flooding) {
      for (std::size_t i = 0; i < senders.size() && flooding; ++i) {
        // A closed sender is replaced and starts the head from its first byte. Since ended polls
        // without waiting, a quiet connection does not delay the others.
        if (!senders[i]->connected() || senders[i]->ended()) {
          senders[i] = std::make_unique<LoopbackClient>(port);
          sent[i] = 0;
          ++reopened;
        }
        // One byte at a time; the head never ends.
        senders[i]->send(std::string_view(&head[sent[i] % head.size()], 1));
        ++sent[i];
      }
      std::this_thread::sleep_for(100ms);
    }
  });
  // Stops the flood on leaving the test, a failed ASSERT included: destroying a thread that is
  // still joinable would call std::terminate. It is declared after the server, so the senders
  // finish while the server is still running.
  struct StopFlood {
    std::atomic<bool>& flooding;
    std::thread& flood;
    ~StopFlood() {
      flooding = false;
      flood.join();
    }
  } stop{flooding, flood};
  // Every place is taken once the server has closed as many senders as it has places.
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  // The time limit turns a server that closes nobody into a failed ASSERT instead of an endless
  // wait.
  while (reopened < static_cast<int>(places) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_GE(reopened, static_cast<int>(places));
  for (int game = 0; game < 5; ++game) {
    // Each game sends its complete request in one go and allows 10 s for the reply, with the flood
    // still running.
    EXPECT_EQ(round_trip(port, "GET /api/profile HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").bytes, http("200 OK", profile))
        << "game request " << game;
  }
}

// Every place is held by a request waiting on the web API: the next connection is told so
// at once, and may try again a second later.
TEST(LocalServerLimits, TheConnectionPastTheCapIsToldToTryAgain) {
  // The web API answers no feedback until the test has seen the 257th connection's reply.
  std::promise<void> release;
  // Many handler calls wait at once, and the handler keeps its own copy; a plain future could not
  // be copied.
  std::shared_future<void> released = release.get_future().share();
  // Fulfils the promise on leaving the test, a failed ASSERT included. Otherwise the waiting
  // handler calls would stay blocked.
  struct Release {
    std::promise<void>& release;
    ~Release() { release.set_value(); }
  };
  tovren::test::HttpStub web_api;
  // Holding back this answer keeps the local server's request unfinished, and with it the place of
  // its connection.
  web_api.on("POST", "/api/feedback", [released](const tovren::test::StubRequest&) {
    released.wait();
    return tovren::test::StubReply{.status = 201, .body = "{}"};
  });
  auto app = std::make_shared<RecordingApp>();
  LocalServerState state = new_local_server_state();
  // With a token and a URL the server forwards feedback to the stub. Signed out, it would answer
  // 401 and give the place back.
  state.auth_token.replace(std::optional<std::string>("tok"));
  state.api_url.replace(web_api.url("/api"));
  RunningServer server(app, state, ServerOptions{.port = 0, .connection_timeout = 60s, .head_timeout = 60s});
  // Declared after the server and the stub: released before either is taken down.
  Release release_at_the_end{release};
  ASSERT_TRUE(server.port());
  const std::uint16_t port = *server.port();

  const std::string body = R"({"title":"one of many"})";
  const std::string feedback =
      "POST /api/feedback HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  std::vector<std::unique_ptr<LoopbackClient>> games;
  // The clients are kept in the vector because destroying one closes its socket, while the test
  // needs all of them connected at the same time.
  for (std::size_t i = 0; i < LOCAL_SERVER_MAX_CONNECTIONS; ++i) {
    games.push_back(std::make_unique<LoopbackClient>(port));
    ASSERT_TRUE(games.back()->connected());
    games.back()->send(feedback);
  }
  // Each request is being answered once its feedback has been shown to the page.
  ASSERT_TRUE(app->wait_for([](const auto& events) { return events.size() == LOCAL_SERVER_MAX_CONNECTIONS; }, 60s));

  // The stub is still blocked and both timeouts are 60 s, so a reply within 2000 ms cannot be due
  // to a place that became free.
  const auto refused = round_trip(port, "GET /api/profile HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 2000ms);
  EXPECT_EQ(refused.bytes, SERVICE_UNAVAILABLE_REPLY);
  EXPECT_TRUE(refused.closed);
  EXPECT_EQ(app->events().size(), LOCAL_SERVER_MAX_CONNECTIONS) << "the refused request reached the router";
}

// Collects log records for as long as it lives. The sink can be called from several threads, hence
// the mutex, and it notes the time and the calling thread itself. The tests declare it before
// their servers, so it outlives them and also catches what is logged while they stop.
struct CapturedLog {
  CapturedLog() {
    log::set_sink([this](const log::Record& r) {
      std::lock_guard lock(mutex);
      // The target is copied into a string of its own, because the entry is read long after the
      // sink call has returned.
      records.push_back({r.level, std::string(r.target), r.message, std::chrono::steady_clock::now(),
                         std::this_thread::get_id()});
    });
  }
  // The sink captures this, so it is removed before the mutex and the list are destroyed.
  ~CapturedLog() { log::set_sink({}); }

  struct Entry {
    log::Level level;
    std::string target;
    std::string message;
    std::chrono::steady_clock::time_point at;
    std::thread::id thread;
  };
  // Hands out a copy, so the caller can go through the entries without the lock while others are
  // still being added.
  std::vector<Entry> snapshot() {
    std::lock_guard lock(mutex);
    return records;
  }
  std::mutex mutex;
  std::vector<Entry> records;
};

TEST(LocalServerStart, ListeningAndBindFailureAreLogged) {
  CapturedLog log;
  auto app = std::make_shared<RecordingApp>();
  std::uint16_t taken_port = 0;
  {
    // The first server gets a free port and is listening before the second asks for the same
    // number, which fixes the order of the two records.
    RunningServer first(app, new_local_server_state());
    ASSERT_TRUE(first.port());
    taken_port = *first.port();
    RunningServer second(app, new_local_server_state(), 2s, taken_port);
    EXPECT_FALSE(second.port());
  }
  // Taken after both servers have stopped, so a count of two also means that stopping logs
  // nothing.
  auto records = log.snapshot();
  ASSERT_EQ(records.size(), 2u);
  const std::string address = "127.0.0.1:" + std::to_string(taken_port);
  EXPECT_EQ(records[0].level, log::Level::info);
  EXPECT_EQ(records[0].target, "tovren_launcher_lib::local_server");
  EXPECT_EQ(records[0].message, "TovrenLauncher local game IPC server listening on http://" + address);
  EXPECT_EQ(records[1].level, log::Level::warn);
  EXPECT_EQ(records[1].message,
            "Could not bind local game IPC server on " + address + ": Address already in use (os error 98)");
}

// Each entry is named after a descriptor number. The listing includes the descriptor opened for
// reading the directory, so the result may be a number that is free again on return; the test's
// dup loop fills it.
int highest_open_descriptor() {
  int highest = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    highest = std::max(highest, std::stoi(entry.path().filename().string()));
  return highest;
}

TEST(LocalServerAccept, FailedAcceptsBackOffInsteadOfSpinning) {
  CapturedLog log;
  auto app = std::make_shared<RecordingApp>();
  LocalServerState state = new_local_server_state();
  RunningServer server(app, state, 30s);
  ASSERT_TRUE(server.port());

  // An unconnected client socket, then no descriptor left for the server's accept.
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  rlimit original{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
  rlimit lowered = original;
  // The limit is one past the highest number that can be given out. If 11 is the highest found, it
  // becomes 12: 0 to 11 remain possible, and descriptors already open keep working.
  lowered.rlim_cur = static_cast<rlim_t>(highest_open_descriptor() + 1);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> fillers;
  // dup takes the lowest free number each time, so the loop closes every gap and ends when none is
  // left below the limit.
  for (int fd; (fd = ::dup(client)) >= 0;) fillers.push_back(fd);

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(*server.port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The kernel completes the handshake for a listening socket before accept is called, so connect
  // succeeds here although the server cannot accept yet.
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::this_thread::sleep_for(400ms);

  // The limit and the descriptors are given back before the request is sent, so a later retry can
  // accept the connection that is still queued.
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);
  for (int fd : fillers) ::close(fd);
  const std::string request = "GET /api/profile HTTP/1.1\r\n\r\n";
  ASSERT_EQ(::send(client, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  char reply[512];
  EXPECT_GT(::recv(client, reply, sizeof reply, 0), 0) << "the connection is served once descriptors are free";
  ::close(client);

  // Each worker thread retries on its own, once per 50 ms: over 400 ms a handful of records
  // each, not thousands.
  std::map<std::thread::id, std::vector<CapturedLog::Entry>> failures_by_thread;
  for (const auto& r : log.snapshot()) {
    // Leaves out the info record that announces the listening address.
    if (r.level != log::Level::warn) continue;
    EXPECT_EQ(r.message, "Error accepting connection on local server: Too many open files (os error 24)");
    failures_by_thread[r.thread].push_back(r);
  }
  // With no failure recorded, the loop below would have nothing to check and would pass.
  ASSERT_FALSE(failures_by_thread.empty());
  for (const auto& [thread, failures] : failures_by_thread) {
    // 400 ms at 50 ms apart allow about 8 records, or 9 with the first one, so 10 leaves a little
    // room. The gaps are compared with 45 ms to tolerate small timing differences.
    EXPECT_LE(failures.size(), 10u);
    for (std::size_t i = 1; i < failures.size(); ++i) EXPECT_GE(failures[i].at - failures[i - 1].at, 45ms);
  }
}

}  // namespace
}  // namespace tovren::local_server
