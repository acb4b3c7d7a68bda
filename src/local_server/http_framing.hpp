#pragma once
// The loopback server's own HTTP/1.1 framing, without any I/O: one request per connection, the
// head ended by the first CR LF CR LF, bodies framed by Content-Length alone, and only five
// headers looked at (Content-Length, Origin, Host, Sec-Fetch-Site, Authorization). Inputs are taken as the
// rules below read them, never normalised the way a general HTTP library would. A head that
// could be read two ways (a repeated Host, Origin or Authorization, white space before a colon, a folded line,
// a control character) is refused as a whole rather than guessed at.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovren::local_server {

inline constexpr std::size_t LOCAL_SERVER_READ_CHUNK = 8192;
inline constexpr std::size_t LOCAL_SERVER_MAX_HEADER = 65536;
inline constexpr std::uint64_t LOCAL_SERVER_MAX_BODY = 2097152;

inline constexpr std::string_view PAYLOAD_TOO_LARGE_REPLY =
    "HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
    "{\"error\":\"Payload too large\"}";
inline constexpr std::string_view FORBIDDEN_REPLY =
    "HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
    "{\"error\":\"Forbidden origin\"}";
inline constexpr std::string_view BAD_REQUEST_REPLY =
    "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
    "{\"error\":\"Malformed request headers\"}";
// Written to a connection that finds every place held by a request being answered; a game should
// try again after the second `Retry-After` names.
inline constexpr std::string_view SERVICE_UNAVAILABLE_REPLY =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nRetry-After: 1\r\nConnection: close\r\n\r\n"
    "{\"error\":\"Too many connections\"}";

// The origins under which the launcher's window serves its own page.
inline constexpr std::string_view PAGE_ORIGINS[] = {"tovren://localhost", "http://tovren.localhost",
                                                    "https://tovren.localhost"};

struct RequestHead {
  std::string method{};
  std::string target{};
  std::uint64_t content_length = 0;
  std::optional<std::string> origin{};
  std::optional<std::string> host{};
  // A browser said the request comes from another site (Sec-Fetch-Site "cross-site" or
  // "same-site"). Games send no fetch metadata; browsers always do.
  bool from_another_site = false;
  // The head breaks the header rules: a second Host, Origin or Authorization, white space before
  // a colon or at the start of a line, or a control character other than a tab.
  bool malformed = false;
  // The key the launcher gave the game, sent as `Authorization: Bearer <key>` (other schemes
  // carry no key).
  std::optional<std::string> game_key{};
  bool has_authorization = false;
};

// The offset of the first CR LF CR LF in `buffer`, searching from `from` on.
std::optional<std::size_t> find_head_end(std::string_view buffer, std::size_t from = 0);

// Reads the head (the bytes before CR LF CR LF, decoded lossily as UTF-8). None when the
// request line has fewer than two white-space-separated pieces.
std::optional<RequestHead> parse_request_head(std::string_view head_bytes);

// A Content-Length value: at most one '+', then ASCII digits only, fitting 64 bits; white space
// around it allowed. None for anything else.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

// An Origin value as browsers serialise it: scheme "://" host, then an optional ":" and port
// (1 to 5 digits, at most 65535), and nothing else (no user, path, query or white space).
struct Origin {
  std::string_view scheme;
  std::string_view host;  // an IPv6 address keeps its brackets
  std::optional<std::uint16_t> port;
  bool operator==(const Origin&) const = default;
};
std::optional<Origin> parse_origin(std::string_view origin);

// One of the page's own origins, or http to localhost or 127.0.0.1 with a port; parts compared
// exactly and case-sensitively.
bool is_allowed_origin(std::string_view origin);

// "127.0.0.1", "localhost" (any letter case) or "[::1]", each with or without ":<port>". Any
// other name means a web page reached us through a name it points at the loopback address.
bool is_allowed_host(std::string_view host);

enum class Verdict { route, bad_request, payload_too_large, forbidden };

struct Screening {
  Verdict verdict = Verdict::route;
  // Set when the request carried an allowed Origin: the reply then carries CORS headers.
  std::optional<std::string> cors_origin;
};

// A malformed head first, then the size (whatever the origin), then Origin and fetch metadata,
// then Host.
Screening screen_request(const RequestHead& head);

// The reply around a routed status text ("200 OK") and body.
std::string build_routed_reply(std::string_view status, std::string_view body,
                               const std::optional<std::string>& cors_origin);

}  // namespace tovren::local_server
