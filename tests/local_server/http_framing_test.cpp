/*
 * Checks the HTTP layer of the local server from single values up to whole byte streams. Header
 * values, heads, origins and hosts are parsed on their own first; then screen_request is given
 * ready-made heads to show which refusal wins when several apply. The last tests push raw bytes
 * through RequestReader, where the same rules end in a routed request, a fixed reply or a closed
 * connection. Parsing a head and judging it are separate steps: parse_request_head can return a
 * head that is marked malformed, and it is the screening that refuses it.
 */
#include "local_server/http_framing.hpp"

#include <gtest/gtest.h>

#include "local_server/request_reader.hpp"

namespace tovren::local_server {
namespace {

// Counts every byte of the ready-made replies, headers and body together. An edit to their text
// has to change the number here and must keep the Content-Length within that text right.
TEST(HttpFraming, FixedRepliesHaveTheirExactLengths) {
  EXPECT_EQ(PAYLOAD_TOO_LARGE_REPLY.size(), 114u);
  EXPECT_EQ(FORBIDDEN_REPLY.size(), 105u);
  EXPECT_EQ(BAD_REQUEST_REPLY.size(), 116u);
}

TEST(HttpFraming, ContentLengthValues) {
  struct Case {
    std::string value;
    std::optional<std::uint64_t> expected;
  };
  // Spaces around the number and a single plus sign are accepted, then ASCII digits only. The
  // highest value is 2^64 - 1; one more is refused instead of wrapping to 0, which would make a
  // huge body look like none.
  const std::vector<Case> cases = {
      {"12", 12},
      {" 12 ", 12},
      {"+12", 12},
      {"0007", 7},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"++1", std::nullopt},
      {"-1", std::nullopt},
      {"1 2", std::nullopt},
      {"1a", std::nullopt},
      {"0x10", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"\xEF\xBC\x91", std::nullopt},  // a full-width digit is not an ASCII digit
  };
  for (const Case& c : cases) EXPECT_EQ(parse_content_length(c.value), c.expected) << c.value;
}

TEST(HttpFraming, HeadParsing) {
  struct Case {
    const char* what;
    std::string head;
    // Filled by position: method, target, content length, origin, host, then from_another_site and
    // malformed. Fields left out keep their defaults, so a head without a length is expected to
    // have 0.
    std::optional<RequestHead> expected;
  };
  // Two words in the first line are enough; a version and anything after it are ignored, and
  // method and target keep their case. Content-Length is the lenient header: of several the last
  // counts, even when it is unreadable, so 5 followed by x gives 0 and not 5. An Origin header
  // with nothing after the colon is an empty string, not an absent origin, and that matters
  // because an absent one is let through while an empty one is not an allowed origin.
  const std::vector<Case> cases = {
      {"plain", "GET /api/profile HTTP/1.1\r\nHost: 127.0.0.1:27088",
       RequestHead{"GET", "/api/profile", 0, std::nullopt, "127.0.0.1:27088"}},
      {"no version", "POST /x", RequestHead{"POST", "/x"}},
      {"extra pieces ignored, case kept", "get  /A%20b?q=1#f  HTTP/9 more", RequestHead{"get", "/A%20b?q=1#f"}},
      {"one token", "GET", std::nullopt},
      {"empty first line", "\r\nGET / HTTP/1.1", std::nullopt},
      {"empty head", "", std::nullopt},
      {"bare LF lines", "GET / HTTP/1.1\nContent-Length: 5\nOrigin: http://localhost:3000",
       RequestHead{"GET", "/", 5, "http://localhost:3000"}},
      {"names in any case", "GET / X\r\nCONTENT-LENGTH: 3\r\noRiGiN:  tovren://localhost \r\nhOsT: localhost",
       RequestHead{"GET", "/", 3, "tovren://localhost", "localhost"}},
      {"second colon ends the length", "GET / X\r\nContent-Length: 5:9", RequestHead{"GET", "/", 5}},
      {"last occurrence wins", "GET / X\r\nContent-Length: 5\r\nContent-Length: 7", RequestHead{"GET", "/", 7}},
      {"a later bad length resets to 0", "GET / X\r\nContent-Length: 5\r\nContent-Length: x", RequestHead{"GET", "/", 0}},
      {"empty origin is present", "GET / X\r\nOrigin:", RequestHead{"GET", "/", 0, ""}},
      {"invalid UTF-8 becomes U+FFFD", "G\xFF" "T /\xC3 X", RequestHead{"G\xEF\xBF\xBDT", "/\xEF\xBF\xBD"}},
      {"other headers ignored", "GET / X\r\nTransfer-Encoding: chunked\r\nX-Origin: y", RequestHead{"GET", "/"}},
  };
  for (const Case& c : cases) {
    auto head = parse_request_head(c.head);
    // Stops the test if only one side has a head, so that past the next line both can be
    // dereferenced.
    ASSERT_EQ(head.has_value(), c.expected.has_value()) << c.what;
    if (!head) continue;
    EXPECT_EQ(head->method, c.expected->method) << c.what;
    EXPECT_EQ(head->target, c.expected->target) << c.what;
    EXPECT_EQ(head->content_length, c.expected->content_length) << c.what;
    EXPECT_EQ(head->origin, c.expected->origin) << c.what;
    EXPECT_EQ(head->host, c.expected->host) << c.what;
    // The heads in this table are unusual but tolerated: bare LF lines, repeated lengths and
    // replaced bytes must not set the flag.
    EXPECT_FALSE(head->malformed) << c.what;
    EXPECT_FALSE(head->from_another_site) << c.what;
  }
}

TEST(HttpFraming, GameKeys) {
  struct Case {
    std::string header;
    std::optional<std::string> key;
  };
  // The scheme matches in any case and spaces around the key are dropped, but at least one space
  // must separate the two. A missing key or another scheme counts as no key, not as a malformed
  // head, so such a request can still be answered as a keyless one.
  const std::vector<Case> cases = {
      {"Authorization: Bearer 0f3a", "0f3a"},
      {"authorization:  bearer   0f3a  ", "0f3a"},
      {"Authorization: BEARER k", "k"},
      {"Authorization: Bearer", std::nullopt},
      {"Authorization: Bearer ", std::nullopt},
      {"Authorization: Basic dXNlcjpwYXNz", std::nullopt},
      {"Authorization: Bearer0f3a", std::nullopt},
      {"X-Authorization: Bearer 0f3a", std::nullopt},
  };
  for (const Case& c : cases) {
    auto head = parse_request_head("GET /api/profile HTTP/1.1\r\n" + c.header);
    ASSERT_TRUE(head) << c.header;
    EXPECT_EQ(head->game_key, c.key) << c.header;
    EXPECT_FALSE(head->malformed) << c.header;
  }
}

// Heads another reader could take differently are refused whole.
TEST(HttpFraming, MalformedHeads) {
  struct Case {
    const char* what;
    std::string head;
    bool malformed;
  };
  // The flag is set by a repeated Host, Origin or Authorization, even with equal values, by space
  // in or before the end of a name, by folded or empty lines, and by control characters other than
  // a tab in a value. Headers the server does not use are held to this as well. Repeating
  // Content-Length is the exception. The NUL case passes its length, 20, because a plain C string
  // would end at the NUL and lose the byte under test.
  const std::vector<Case> cases = {
      {"one of each", "GET / X\r\nHost: a\r\nOrigin: b\r\nContent-Length: 1", false},
      {"a tab inside a value", "GET / X\r\nUser-Agent: a\tb", false},
      {"repeated Content-Length keeps the last", "GET / X\r\nContent-Length: 1\r\nContent-Length: 2", false},
      {"a line without a colon is ignored", "GET / X\r\njust words", false},
      {"control characters in the request line are the router's", std::string("G\x01T / X", 7), false},
      {"second Host", "GET / X\r\nHost: 127.0.0.1\r\nHost: evil.test", true},
      {"second Host in another case", "GET / X\r\nhost: 127.0.0.1\r\nHOST: 127.0.0.1", true},
      {"second Origin", "GET / X\r\nOrigin: http://localhost:1\r\nOrigin: http://evil.test", true},
      {"second Authorization", "GET / X\r\nAuthorization: Bearer a\r\nauthorization: Bearer b", true},
      {"space before the colon", "GET / X\r\nHost : evil.test", true},
      {"tab before the colon", "GET / X\r\nOrigin\t: x", true},
      {"space inside the name", "GET / X\r\nX Forwarded: y", true},
      {"space before the colon of an unknown header", "GET / X\r\nX-Other : y", true},
      {"folded line", "GET / X\r\nOrigin: http://localhost:1\r\n evil", true},
      {"line starting with a tab", "GET / X\r\n\tContent-Length: 3", true},
      {"bare CR in a value", "GET / X\r\nOrigin: http://localhost:1\rX-Injected: 1", true},
      {"bare CR in an unknown header", "GET / X\r\nX-Note: a\rb", true},
      {"NUL in a value", std::string("GET / X\r\nX-Note: a\0b", 20), true},
      {"DEL in a value", "GET / X\r\nHost: 127.0.0.1\x7f", true},
      {"escape in a name", "GET / X\r\nX-\x1bNote: a", true},
      {"an empty line inside the head", "GET / X\nHost: 127.0.0.1\n\nHost: evil.test", true},
  };
  for (const Case& c : cases) {
    auto head = parse_request_head(c.head);
    // Even a malformed head is returned, with the flag set, so the reader can answer it with a
    // 400; no head at all leads to a closed connection.
    ASSERT_TRUE(head.has_value()) << c.what;
    EXPECT_EQ(head->malformed, c.malformed) << c.what;
  }
}

TEST(HttpFraming, FetchMetadata) {
  struct Case {
    std::string value;
    bool from_another_site;
  };
  // The whole trimmed word has to match, in any case, so "cross-site-ish" does not count.
  // "same-site" does: a browser sends it for a different origin under the same site, which is
  // still another page than the server's own.
  const std::vector<Case> cases = {
      {"cross-site", true}, {"same-site", true},     {" Cross-Site ", true},
      {"same-origin", false}, {"none", false},       {"", false},
      {"cross-site-ish", false},
  };
  for (const Case& c : cases) {
    auto head = parse_request_head("GET / X\r\nSec-Fetch-Site: " + c.value);
    ASSERT_TRUE(head.has_value()) << c.value;
    EXPECT_EQ(head->from_another_site, c.from_another_site) << c.value;
  }
}

TEST(HttpFraming, OriginParts) {
  struct Case {
    std::string origin;
    std::optional<Origin> parts;
  };
  const std::vector<Case> cases = {
      {"http://localhost:5173", Origin{"http", "localhost", 5173}},
      {"tovren://localhost", Origin{"tovren", "localhost", std::nullopt}},
      {"http://[::1]:8080", Origin{"http", "[::1]", 8080}},
      {"HTTP://LocalHost:1", Origin{"HTTP", "LocalHost", 1}},
      {"http://localhost:", std::nullopt},
      {"http://localhost:65536", std::nullopt},
      {"http://localhost:1@evil.test", std::nullopt},
      {"http://user@localhost:1", std::nullopt},
      {"http://localhost:1/", std::nullopt},
      {"http://localhost:1?x", std::nullopt},
      {"http://localhost:1#x", std::nullopt},
      {"http://localhost :1", std::nullopt},
      {"http://localhost:1:2", std::nullopt},
      {"http://[::1", std::nullopt},
      {"http://", std::nullopt},
      {"://localhost", std::nullopt},
      {"localhost:1", std::nullopt},
      {"null", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_origin(c.origin), c.parts) << c.origin;
}

TEST(HttpFraming, Origins) {
  struct Case {
    std::string origin;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"tovren://localhost", true},
      {"http://tovren.localhost", true},
      {"https://tovren.localhost", true},
      {"http://localhost:5173", true},
      {"http://127.0.0.1:8080", true},
      {"http://localhost:", false},
      {"http://127.0.0.1:", false},
      {"https://localhost:5173", false},
      {"http://localhost", false},
      {"http://127.0.0.1", false},
      {"HTTP://LOCALHOST:5173", false},
      {"Tovren://localhost", false},
      {"tovren://localhost/", false},
      {"tovren://localhost:1", false},
      {"http://tovren.localhost:80", false},
      {"http://localhost:1@evil.test", false},
      {"http://127.0.0.1:1@evil.test", false},
      {"http://localhost:1.evil.test", false},
      {"http://127.0.0.1.evil.test:1", false},
      {"http://localhost.evil.test:1", false},
      {"http://[::1]:1", false},
      {"http://localhost:1/path", false},
      {"null", false},
      {"", false},
      {"http://evil.test", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_allowed_origin(c.origin), c.allowed) << c.origin;
}

TEST(HttpFraming, Hosts) {
  struct Case {
    std::string host;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1", true},
      {"127.0.0.1:27088", true},
      {"localhost", true},
      {"localhost:27088", true},
      {"LocalHost:1", true},
      {"[::1]", true},
      {"[::1]:27088", true},
      {"evil.test", false},
      {"evil.test:27088", false},
      {"127.0.0.1.evil.test", false},
      {"localhost.evil.test:27088", false},
      {"127.0.0.2", false},
      {"127.0.0.1:", false},
      {"127.0.0.1:x", false},
      {"127.0.0.1:27088:1", false},
      {"127.0.0.1:123456", false},
      {"127.0.0.1:65536", false},
      {"[::1", false},
      {"[::2]:1", false},
      {"[::1]x", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_allowed_host(c.host), c.allowed) << c.host;
}

TEST(HttpFraming, ScreeningOrder) {
  struct Case {
    const char* what;
    RequestHead head;
    Verdict verdict;
    std::optional<std::string> cors_origin;
  };
  // The order is malformed, then size, then host and origin. A head that is both malformed and a
  // byte over 2097152 gets bad_request, and an oversized one from a foreign origin gets
  // payload_too_large. An allowed origin outweighs from_another_site, since the app's own pages
  // are another site to this server, but it does not outweigh a foreign host. The origin to echo
  // is set only when the verdict is route.
  const std::vector<Case> cases = {
      {"nothing to refuse", {"GET", "/"}, Verdict::route, std::nullopt},
      {"largest body", {"GET", "/", 2097152}, Verdict::route, std::nullopt},
      {"too large", {"GET", "/", 2097153}, Verdict::payload_too_large, std::nullopt},
      {"size before origin", {"GET", "/", 18446744073709551615ull, "http://evil.test"}, Verdict::payload_too_large,
       std::nullopt},
      {"allowed origin", {"GET", "/", 0, "http://localhost:3000"}, Verdict::route, "http://localhost:3000"},
      {"foreign origin", {"GET", "/", 0, "http://evil.test"}, Verdict::forbidden, std::nullopt},
      {"loopback host", {"GET", "/", 0, std::nullopt, "127.0.0.1:27088"}, Verdict::route, std::nullopt},
      {"rebound host", {"GET", "/", 0, std::nullopt, "evil.test:27088"}, Verdict::forbidden, std::nullopt},
      {"rebound host with a loopback origin", {"GET", "/", 0, "http://localhost:1", "evil.test"}, Verdict::forbidden,
       std::nullopt},
      {"malformed before size", {"GET", "/", 2097153, std::nullopt, std::nullopt, false, true}, Verdict::bad_request,
       std::nullopt},
      {"malformed with an allowed origin", {"GET", "/", 0, "http://localhost:1", std::nullopt, false, true},
       Verdict::bad_request, std::nullopt},
      {"another site without an origin", {"GET", "/", 0, std::nullopt, std::nullopt, true}, Verdict::forbidden,
       std::nullopt},
      {"another site with a foreign origin", {"GET", "/", 0, "http://evil.test", std::nullopt, true},
       Verdict::forbidden, std::nullopt},
      {"another site with an allowed origin", {"GET", "/", 0, "tovren://localhost", std::nullopt, true},
       Verdict::route, "tovren://localhost"},
  };
  for (const Case& c : cases) {
    Screening s = screen_request(c.head);
    EXPECT_EQ(s.verdict, c.verdict) << c.what;
    EXPECT_EQ(s.cors_origin, c.cors_origin) << c.what;
  }
}

TEST(HttpFraming, RoutedReplies) {
  EXPECT_EQ(build_routed_reply("200 OK", "{}", std::nullopt),
            "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 2\r\n"
            "Connection: close\r\n\r\n{}");
  // Content-Length counts bytes, not characters: the body shows nine characters but é takes two
  // bytes in UTF-8, which makes 10. The three Access-Control headers appear only when an origin is
  // passed in; the reply above has none.
  EXPECT_EQ(build_routed_reply("404 Not Found", "{\"a\":\"\xC3\xA9\"}", std::string("http://localhost:1")),
            "HTTP/1.1 404 Not Found\r\nContent-Type: application/json; charset=utf-8\r\n"
            "Access-Control-Allow-Origin: http://localhost:1\r\n"
            "Access-Control-Allow-Methods: GET, POST, DELETE, OPTIONS\r\n"
            "Access-Control-Allow-Headers: Content-Type, Authorization\r\n"
            "Content-Length: 10\r\nConnection: close\r\n\r\n{\"a\":\"\xC3\xA9\"}");
}

// Feeds `input` in pieces of `piece` bytes, then the end of the stream when it still wants more.
struct Outcome {
  RequestReader::Next next;
  // What it holds depends on next: method, target and body joined by spaces for a routed request,
  // the three digits of the status for a fixed reply, and nothing otherwise.
  std::string method_target_body;
  bool operator==(const Outcome&) const = default;
};

Outcome feed(std::string_view input, std::size_t piece, bool end_stream) {
  RequestReader reader;
  RequestReader::Next next = RequestReader::Next::read_more;
  // Stops as soon as the reader has decided, so bytes after that point are never handed over. The
  // last piece may be shorter, as substr stops at the end of the input.
  for (std::size_t at = 0; at < input.size() && next == RequestReader::Next::read_more; at += piece)
    next = reader.received(input.substr(at, piece));
  // Tells the reader of the end only if it is still waiting; after a decision there is nothing
  // left for it to change.
  if (next == RequestReader::Next::read_more && end_stream) next = reader.stream_ended();
  // The status code starts at 9, just past "HTTP/1.1 ", so a 413 reply yields "413".
  if (next == RequestReader::Next::send_fixed) return {next, std::string(reader.fixed_reply().substr(9, 3))};
  if (next != RequestReader::Next::route) return {next, ""};
  // Taken only once the reader has answered route, when the request is complete.
  RoutableRequest r = reader.take_request();
  return {next, r.method + " " + r.target + " " + r.body};
}

TEST(RequestReader, ReadsOneRequestWhateverTheReadSizes) {
  using Next = RequestReader::Next;
  const std::string big_head = "GET / HTTP/1.1\r\nX: " + std::string(70000, 'a');
  // 65,536 bytes in all, the last four being the head's end.
  const std::string head_at_limit = "GET / HTTP/1.1\r\nX: " + std::string(65536 - 19 - 4, 'a') + "\r\n\r\n";
  struct Case {
    const char* what;
    std::string input;
    // False stands for a peer that is still connected, so a short body must leave the reader
    // waiting; true stands for one that has closed.
    bool end_stream;
    Outcome expected;
  };
  // With a length of 100 and 40 bytes received, the reader waits while the peer is there and
  // routes the 40 bytes once it has gone; a head cut short is closed without a reply. Bytes past
  // the stated length are dropped, and without a length the body is empty, chunked or not. The
  // refusals come as soon as the head is complete: the 413 case sends no body at all.
  const std::vector<Case> cases = {
      {"no body", "GET /a HTTP/1.1\r\n\r\n", false, {Next::route, "GET /a "}},
      {"body", "POST /b HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", false, {Next::route, "POST /b hello"}},
      {"pipelined rest ignored", "POST /b X\r\nContent-Length: 2\r\n\r\nhiGET /c X\r\n\r\n", false,
       {Next::route, "POST /b hi"}},
      {"no length, body ignored", "POST /b X\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false,
       {Next::route, "POST /b "}},
      {"short body, peer still there", "POST /b X\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'x'), false,
       {Next::read_more, ""}},
      {"short body, peer closed", "POST /b X\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'x'), true,
       {Next::route, "POST /b " + std::string(40, 'x')}},
      {"closed before the head ended", "GET / HTTP/1.1\r\n", true, {Next::close, ""}},
      {"head without a blank line", big_head, false, {Next::close, ""}},
      {"head end in the read that reaches the limit", head_at_limit, false, {Next::route, "GET / "}},
      {"one byte past the limit", head_at_limit + "x", false, {Next::route, "GET / "}},
      {"head end one byte past the limit", "GET / HTTP/1.1\r\nX: " + std::string(65536 - 19 - 3, 'a') + "\r\n\r\n",
       false, {Next::close, ""}},
      {"one-token request line", "GET\r\n\r\n", false, {Next::close, ""}},
      {"starts with CR LF", "\r\nGET / X\r\n\r\n", false, {Next::close, ""}},
      {"too large, body not awaited", "POST / X\r\nContent-Length: 2097153\r\n\r\n", false,
       {Next::send_fixed, "413"}},
      {"forbidden origin", "GET / X\r\nOrigin: http://evil.test\r\n\r\n", false, {Next::send_fixed, "403"}},
      {"rebound host", "GET / X\r\nHost: evil.test:27088\r\n\r\n", false, {Next::send_fixed, "403"}},
      {"duplicate host", "GET / X\r\nHost: 127.0.0.1\r\nHost: 127.0.0.1\r\n\r\n", false, {Next::send_fixed, "400"}},
      {"cross-site without an origin", "GET / X\r\nSec-Fetch-Site: cross-site\r\n\r\n", false,
       {Next::send_fixed, "403"}},
  };
  for (const Case& c : cases) {
    // The outcome must not depend on how the bytes were cut. A size added here has to divide
    // 65,536: the limit is checked at the end of a read, so with reads of 3 one would end at
    // 65,535 and the next would bring the late head end along, and the "one byte past" case would
    // be routed instead of closed.
    for (std::size_t piece : {std::size_t(1), std::size_t(8), LOCAL_SERVER_READ_CHUNK}) {
      EXPECT_EQ(feed(c.input, piece, c.end_stream), c.expected) << c.what << " in reads of " << piece;
    }
  }
}

TEST(RequestReader, HeadEndInTheReadThatCarriesItPastTheLimitIsAccepted) {
  // 65,559 bytes before the blank line, already past the limit of 65,536.
  const std::string head = "GET /late HTTP/1.1\r\nX: " + std::string(65536, 'a');
  RequestReader reader;
  // Six bytes below the limit, so the reader still asks for more.
  ASSERT_EQ(reader.received(head.substr(0, 65530)), RequestReader::Next::read_more);
  // Carries the total to 65,563 with the head end inside. The reader looks for the head end before
  // it applies the limit, so a large last read is not refused for its size.
  EXPECT_EQ(reader.received(head.substr(65530) + "\r\n\r\n"), RequestReader::Next::route);
  EXPECT_EQ(reader.take_request().target, "/late");
}

}  // namespace
}  // namespace tovren::local_server
