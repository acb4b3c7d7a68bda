/*
 * Runs the HTTP client over real loopback sockets against a scripted HttpStub and compares what
 * comes back with what was scripted. A typical test registers its routes first, calls get or
 * post_json, then looks at the status, length, body or error. The stub records the requests that
 * reach it, so an empty list shows that a refused call sent nothing. Failures come in two places:
 * before the reply head is in, the call itself fails; after that the status stands, and the error
 * comes from next_chunk for get or from reply->body for post_json.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/http_client.hpp"
#include "support/http_stub.hpp"

namespace tovren::platform::http {
namespace {

using namespace std::chrono_literals;
using test::BodyFraming;
using test::HttpStub;
using test::StubReply;
using ::testing::HasSubstr;
using ::testing::Not;

// Keeps the chunks apart so that a test can check their sizes as well as the joined text. An error
// does not clear them: after a body cut short, both the bytes that arrived and the error are here.
struct Body {
  std::vector<std::string> chunks;
  std::optional<std::string> error;
  std::string joined() const {
    std::string all;
    for (const auto& chunk : chunks) all += chunk;
    return all;
  }
};

// Drains the response until next_chunk reports either an error or the end. A response can be
// drained once, so tests that need both the text and the error keep the returned Body.
Body read_body(StreamedResponse& response) {
  Body body;
  while (true) {
    auto chunk = response.next_chunk();
    if (!chunk) {
      body.error = chunk.error();
      return body;
    }
    // A chunk has two layers: the outer one fails on a stream error, the inner one is empty at the
    // regular end. The error has to be ruled out first, because the inner layer exists only on
    // success.
    if (!*chunk) return body;
    body.chunks.push_back(std::move(**chunk));
  }
}

// The shared rule for error texts: they name the address that the caller passed in and stay on one
// line.
void expect_one_line_naming(const std::string& error, const std::string& url) {
  EXPECT_THAT(error, HasSubstr(url));
  EXPECT_THAT(error, Not(HasSubstr("\n")));
}

TEST(HttpGet, StatusLengthAndBody) {
  HttpStub stub;
  const struct {
    const char* path;
    StubReply reply;
    // Empty for the chunked and until-close rows, whose heads announce no length. Otherwise it is
    // the byte count of the body, such as 11 for {"error":1}, and an empty body gives 0 rather
    // than no length.
    std::optional<std::uint64_t> length;
  } cases[] = {
      {"/ok", {.body = "hello"}, 5},
      {"/missing", {.status = 404, .body = "nope"}, 4},
      {"/broken", {.status = 500, .body = "{\"error\":1}"}, 11},
      {"/odd", {.status = 599, .body = "x"}, 1},
      {"/empty", {.body = ""}, 0},
      {"/chunked", {.body = "abcdefghij", .framing = BodyFraming::chunked, .piece_size = 3}, std::nullopt},
      {"/until-close", {.body = "streamed", .framing = BodyFraming::until_close}, std::nullopt},
  };
  for (const auto& c : cases) stub.on("GET", c.path, c.reply);
  for (const auto& c : cases) {
    auto response = get(stub.url(c.path));
    // A 404 or 500 still counts as a successful call. The status is for the caller to judge, and
    // the error side is kept for exchanges that gave no reply.
    ASSERT_TRUE(response) << c.path << ": " << response.error();
    EXPECT_EQ((*response)->status(), c.reply.status) << c.path;
    EXPECT_EQ((*response)->content_length(), c.length) << c.path;
    const auto body = read_body(**response);
    EXPECT_EQ(body.error, std::nullopt) << c.path;
    EXPECT_EQ(body.joined(), c.reply.body) << c.path;
  }
}

TEST(HttpGet, LargeBodyArrivesInBoundedPieces) {
  HttpStub stub;
  std::string payload(3 * 1024 * 1024, '\0');
  // The pattern repeats every 251 bytes, which does not divide a power-of-two buffer size. A piece
  // that is lost, doubled or out of place therefore changes the joined text.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 % 251);
  stub.on("GET", "/big", StubReply{.body = payload});
  auto response = get(stub.url("/big"));
  ASSERT_TRUE(response) << response.error();
  const auto body = read_body(**response);
  EXPECT_EQ(body.error, std::nullopt);
  EXPECT_EQ(body.joined(), payload);
  // The body is handed over as it arrives, never gathered whole.
  EXPECT_GT(body.chunks.size(), 10u);
  // At 256 KiB a chunk, 3 MiB needs at least 12 chunks, so a client that keeps this limit also
  // passes the count check above.
  for (const auto& chunk : body.chunks) EXPECT_LE(chunk.size(), 256u * 1024u);
}

TEST(HttpGet, BodyIsNotDecompressed) {
  HttpStub stub;
  // Starts with the two gzip marker bytes but is no valid gzip stream, so a client that tried to
  // unpack it could not return these same bytes.
  const std::string raw = "\x1f\x8b not really gzip";
  stub.on("GET", "/packed", StubReply{.headers = {{"Content-Encoding", "gzip"}}, .body = raw});
  auto response = get(stub.url("/packed"));
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(read_body(**response).joined(), raw);
  ASSERT_EQ(stub.requests().size(), 1u);
  // The client must not offer compression either. The stub labels its reply as gzip without having
  // been asked.
  EXPECT_EQ(stub.requests()[0].header("Accept-Encoding"), std::nullopt);
}

TEST(HttpGet, BodyCutShortIsAStreamError) {
  HttpStub stub;
  // Announces 10 bytes, sends 3 and ends, which is how a dropped connection looks to the client.
  stub.on("GET", "/cut", StubReply{.body = "abc", .announced_length = 10});
  auto response = get(stub.url("/cut"));
  ASSERT_TRUE(response) << response.error();
  // The length is the announced one, known from the head before the body falls short.
  EXPECT_EQ((*response)->content_length(), 10u);
  const auto body = read_body(**response);
  EXPECT_EQ(body.joined(), "abc");
  // The bytes that did arrive are handed over first and the error follows them, so a caller must
  // not take received data as proof of a complete body.
  ASSERT_TRUE(body.error);
  expect_one_line_naming(*body.error, stub.url("/cut"));
}

TEST(HttpGet, FollowsRedirects) {
  HttpStub stub;
  stub.on("GET", "/final", StubReply{.body = "landed"});
  for (const int code : {301, 302, 303, 307, 308}) {
    // Without this the recorded requests would add up over the loop, and the count of two would
    // hold only in the first round.
    stub.clear_requests();
    // Registering /moved again replaces the route of the previous round. The Location is relative,
    // so the client has to resolve it against the stub's address.
    stub.on("GET", "/moved", StubReply{.status = code, .headers = {{"Location", "/final"}}, .body = "see elsewhere"});
    auto response = get(stub.url("/moved?from=here"));
    ASSERT_TRUE(response) << code << ": " << response.error();
    EXPECT_EQ((*response)->status(), 200) << code;
    // 6 is the length of "landed". The redirect's own 13-byte body must show up neither here nor
    // in the text read below.
    EXPECT_EQ((*response)->content_length(), 6u) << code;
    EXPECT_EQ(read_body(**response).joined(), "landed") << code;
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 2u) << code;
    EXPECT_EQ(requests[0].target, "/moved?from=here");
    // The query of the first address is not carried over to the target.
    EXPECT_EQ(requests[1].target, "/final");
  }
}

TEST(HttpGet, HttpsOnlyRedirectsRefuseAPlainHttpTarget) {
  HttpStub stub;
  stub.on("GET", "/final", StubReply{.body = "landed"});
  stub.on("GET", "/moved", StubReply{.status = 302, .headers = {{"Location", stub.url("/final")}}});
  // The first address is itself plain http and is still requested: https_only limits where a
  // redirect may lead, not where the call starts.
  auto response = get(stub.url("/moved"), Redirects::https_only);
  ASSERT_FALSE(response);
  // The error names the address the caller asked for, not the refused target.
  expect_one_line_naming(response.error(), stub.url("/moved"));
  EXPECT_EQ(stub.requests().size(), 1u) << "the plain-http target is never asked";
}

TEST(HttpGet, TheCallerIsAskedBeforeEachRedirectIsFollowed) {
  HttpStub stub;
  stub.on("GET", "/final", StubReply{.body = "landed"});
  // Has no leading slash, so it is resolved against the folder of /first and becomes /second?x=1
  // on the same host.
  stub.on("GET", "/first", StubReply{.status = 302, .headers = {{"Location", "second?x=1"}}});
  stub.on("GET", "/second", StubReply{.status = 301, .headers = {{"Location", stub.url("/final")}}});
  stub.on("GET", "/away", StubReply{.status = 307, .headers = {{"Location", "http://elsewhere.invalid/x"}}});

  std::vector<std::pair<std::string, std::string>> asked;
  // Returning an empty success lets the redirect go on; returning an error stops it. Both
  // addresses are copied into strings because the views need not outlive the call.
  const RedirectCheck allow_all = [&asked](std::string_view from, std::string_view to) -> std::expected<void, std::string> {
    asked.emplace_back(from, to);
    return {};
  };
  auto followed = get(stub.url("/first"), Redirects::http_or_https, allow_all);
  ASSERT_TRUE(followed) << followed.error();
  EXPECT_EQ(read_body(**followed).joined(), "landed");
  // Two redirects give two calls, in order. Both addresses are already absolute, and the target of
  // the first step is the origin of the second.
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{stub.url("/first"), stub.url("/second?x=1")},
                                                                      {stub.url("/second?x=1"), stub.url("/final")}}));

  stub.clear_requests();
  const RedirectCheck refuse_others = [](std::string_view, std::string_view to) -> std::expected<void, std::string> {
    // The colon ends the host part, so a longer host name that merely starts with these digits
    // does not match.
    if (to.starts_with("http://127.0.0.1:")) return {};
    return std::unexpected("not this one");
  };
  auto refused = get(stub.url("/away"), Redirects::http_or_https, refuse_others);
  ASSERT_FALSE(refused);
  // The check's own text ends up in the error, after the address of the original request. The
  // single recorded request is the one for /away.
  EXPECT_EQ(refused.error(), "request to " + stub.url("/away") + " failed: not this one");
  EXPECT_EQ(stub.requests().size(), 1u);
}

TEST(HttpGet, EndlessRedirectsFail) {
  HttpStub stub;
  stub.on("GET", "/loop", StubReply{.status = 302, .headers = {{"Location", "/loop"}}});
  auto response = get(stub.url("/loop"));
  ASSERT_FALSE(response);
  expect_one_line_naming(response.error(), stub.url("/loop"));
  // Only a loose upper bound: the client has to give up at some point, but its exact redirect
  // limit is left open here.
  EXPECT_LT(stub.requests().size(), 100u);
}

TEST(HttpGet, ReturnsOnceTheHeadIsInWithoutWaitingForTheBody) {
  HttpStub stub;
  // The second byte would come only after ten minutes; the stub's destructor cuts that short.
  stub.on("GET", "/slow", StubReply{.body = "ab", .head_delay = 30ms, .piece_size = 1, .piece_delay = 10min});
  // Has to return after the 30 ms head delay. A client that gathered the body first would sit here
  // for ten minutes.
  auto response = get(stub.url("/slow"));
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ((*response)->status(), 200);
  EXPECT_EQ((*response)->content_length(), 2u);
  auto first = (*response)->next_chunk();
  // Checks both layers: no stream error, and not yet the end of the body.
  ASSERT_TRUE(first && *first);
  EXPECT_EQ(**first, "a");
}

TEST(HttpGet, SlowBodyArrivesWhole) {
  HttpStub stub;
  // Five chunks of two bytes with 20 ms between them. Pauses within a body must be taken neither
  // for its end nor for an error.
  stub.on("GET", "/trickle", StubReply{.body = "0123456789", .framing = BodyFraming::chunked, .piece_size = 2, .piece_delay = 20ms});
  auto response = get(stub.url("/trickle"));
  ASSERT_TRUE(response) << response.error();
  const auto body = read_body(**response);
  EXPECT_EQ(body.error, std::nullopt);
  EXPECT_EQ(body.joined(), "0123456789");
}

TEST(HttpGet, UppercaseSchemeIsAccepted) {
  HttpStub stub;
  stub.on("GET", "/x", StubReply{.body = "y"});
  // Put together by hand so that the scheme is in capitals; the rest is the stub's normal address.
  auto response = get("HTTP://127.0.0.1:" + std::to_string(stub.port()) + "/x");
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(read_body(**response).joined(), "y");
}

TEST(HttpGet, InvalidAddressesAreRefusedBeforeAnyRequest) {
  HttpStub stub;
  // If an address did slip through, the stub would answer it with success, so the row would fail
  // at once instead of passing on some other error.
  stub.set_default(StubReply{.body = "should not be asked"});
  const std::string host = "127.0.0.1:" + std::to_string(stub.port());
  // Many rows hold the stub's real host and port, so a request sent in spite of the flaw would
  // arrive and be recorded. The NUL row passes its length, 9, because a plain literal would end at
  // the NUL. Port 99999 is above the highest port number, 65535.
  const std::string cases[] = {
      "",
      "/relative/path",
      host + "/no-scheme",
      "ftp://" + host + "/file",
      "file:///etc/passwd",
      "gopher://" + host + "/",
      "http://",
      "http:///path-without-host",
      "https://:443/",
      "http://" + host + "/with space",
      "http://" + host + "/line\nbreak",
      std::string("http://") + host + std::string("/nul\0byte", 9),
      "http://" + host + ":99999/bad-port",
  };
  for (const auto& url : cases) {
    auto response = get(url);
    ASSERT_FALSE(response) << url;
    EXPECT_THAT(response.error(), HasSubstr("invalid URL")) << url;
    // Matters for the row with a line break in its path: the message must not repeat that break as
    // it is.
    EXPECT_THAT(response.error(), Not(HasSubstr("\n"))) << url;
  }
  EXPECT_TRUE(stub.requests().empty());
}

// Finds a port nobody listens on: it binds to port 0 so that the system picks a free one, reads
// the number back and closes the socket without ever listening.
std::uint16_t closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Goes in as the room available and is overwritten by getsockname with the size used.
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST(HttpGet, ConnectionFailuresAreClearErrors) {
  HttpStub stub;
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_port()) + "/x";
  // The stub speaks plain HTTP, so the connection succeeds and the TLS handshake is what fails.
  const std::string tls_to_plain = "https://127.0.0.1:" + std::to_string(stub.port()) + "/x";
  for (const auto& url : {refused, tls_to_plain}) {
    auto response = get(url);
    ASSERT_FALSE(response) << url;
    expect_one_line_naming(response.error(), url);
  }
}

TEST(HttpPost, SendsOneHeaderAndAJsonBody) {
  HttpStub stub;
  // A refusal from the server, to show that an error status and its body reach the caller as a
  // normal reply.
  stub.on("POST", "/api/feedback", StubReply{.status = 422, .body = "{\"error\":\"bad\"}"});
  const std::string json = "{\"message\":\"crash at boss\",\"appId\":\"t-1\"}";
  auto reply = post_json(stub.url("/api/feedback"), "Authorization", "Bearer t0k3n", json);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->status, 422);
  EXPECT_EQ(reply->body, "{\"error\":\"bad\"}");
  const auto requests = stub.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/feedback");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer t0k3n");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].header("accept-encoding"), std::nullopt);
  EXPECT_EQ(requests[0].body, json);
}

TEST(HttpPost, RedirectsAreNotFollowed) {
  HttpStub stub;
  // A 308 asks for the same method and body again, so following it would send the credential
  // header and the JSON to a second address.
  stub.on("POST", "/old", StubReply{.status = 308, .headers = {{"Location", "/new"}}, .body = "moved"});
  auto reply = post_json(stub.url("/old"), "Authorization", "Bearer x", "{}");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->status, 308);
  EXPECT_EQ(reply->body, "moved");
  EXPECT_EQ(stub.requests().size(), 1u);
}

TEST(HttpPost, TimeLimitEndsAnUnansweredExchange) {
  HttpStub stub;
  stub.on("POST", "/slow", StubReply{.body = "late", .head_delay = 10min});
  const auto started = std::chrono::steady_clock::now();
  // The limit is 200 ms and the head would take ten minutes, so only the limit can end this call.
  auto reply = post_json(stub.url("/slow"), "Authorization", "Bearer x", "{}", 200ms);
  ASSERT_FALSE(reply);
  expect_one_line_naming(reply.error(), stub.url("/slow"));
  // 30 s leaves ample room for a slow machine and is still far below the stub's delay.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST(HttpPost, BodyCutShortKeepsTheStatus) {
  HttpStub stub;
  // Sends 5 of 100 announced bytes.
  stub.on("POST", "/cut", StubReply{.status = 201, .body = "{\"ok\"", .announced_length = 100});
  auto reply = post_json(stub.url("/cut"), "Authorization", "Bearer x", "{}");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->status, 201);
  // The body is a result of its own within the reply. The caller still learns that the server
  // answered 201, which may mean the request took effect.
  ASSERT_FALSE(reply->body);
  expect_one_line_naming(reply->body.error(), stub.url("/cut"));
}

TEST(HttpPost, UnsafeHeadersAreRefusedBeforeSending) {
  HttpStub stub;
  // Line breaks and NUL in the value, then names that are no valid header name. The NUL row passes
  // its length, 18: 13 bytes of text, the NUL and 4 more.
  const struct {
    std::string name;
    std::string value;
  } cases[] = {
      {"Authorization", "Bearer secret\r\nX-Injected: 1"},
      {"Authorization", "Bearer secret\nX-Injected: 1"},
      {"Authorization", "Bearer secret\rmore"},
      {"Authorization", std::string("Bearer secret\0tail", 18)},
      {"Bad Name", "v"},
      {"Bad:Name", "v"},
      {"", "v"},
  };
  for (const auto& c : cases) {
    auto reply = post_json(stub.url("/api/feedback"), c.name, c.value, "{}");
    ASSERT_FALSE(reply) << c.name;
    EXPECT_THAT(reply.error(), HasSubstr("header")) << c.name;
    EXPECT_THAT(reply.error(), Not(HasSubstr("secret"))) << "the value is a credential and must not be echoed";
  }
  // The stub records requests without a matching route too, so an empty list means nothing was
  // sent.
  EXPECT_TRUE(stub.requests().empty());
}

TEST(HttpPost, InvalidAddressFailsWithoutARequest) {
  HttpStub stub;
  // A path without scheme and host is refused with the same "invalid URL" wording that get uses.
  auto reply = post_json("/feedback", "Authorization", "Bearer x", "{}");
  ASSERT_FALSE(reply);
  EXPECT_THAT(reply.error(), HasSubstr("invalid URL"));
  EXPECT_TRUE(stub.requests().empty());
}

}  // namespace
}  // namespace tovren::platform::http
