#pragma once
// The loopback server's own HTTP/1.1 framing, without any I/O: one request per connection, the
// head ended by the first CR LF CR LF, bodies framed by Content-Length alone, and only three
// headers looked at (Content-Length, Origin, Host). Inputs are taken as the rules below read
// them, never normalised the way a general HTTP library would.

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

// The origins under which the launcher's window serves its own page.
inline constexpr std::string_view PAGE_ORIGINS[] = {"tovren://localhost", "http://tovren.localhost",
                                                    "https://tovren.localhost"};

struct RequestHead {
  std::string method{};
  std::string target{};
  std::uint64_t content_length = 0;
  std::optional<std::string> origin{};
  std::optional<std::string> host{};
};

// The offset of the first CR LF CR LF in `buffer`, searching from `from` on.
std::optional<std::size_t> find_head_end(std::string_view buffer, std::size_t from = 0);

// Reads the head (the bytes before CR LF CR LF, decoded lossily as UTF-8). None when the
// request line has fewer than two white-space-separated pieces.
std::optional<RequestHead> parse_request_head(std::string_view head_bytes);

// A Content-Length value: at most one '+', then ASCII digits only, fitting 64 bits; white space
// around it allowed. None for anything else.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

// The page's own origins exactly, or anything beginning "http://localhost:" or "http://127.0.0.1:".
bool is_allowed_origin(std::string_view origin);

// "127.0.0.1", "localhost" (any letter case) or "[::1]", each with or without ":<port>". Any
// other name means a web page reached us through a name it points at the loopback address.
bool is_allowed_host(std::string_view host);

enum class Verdict { route, payload_too_large, forbidden };

struct Screening {
  Verdict verdict = Verdict::route;
  // Set when the request carried an allowed Origin: the reply then carries CORS headers.
  std::optional<std::string> cors_origin;
};

// Size first (whatever the origin), then Origin, then Host.
Screening screen_request(const RequestHead& head);

// The reply around a routed status text ("200 OK") and body.
std::string build_routed_reply(std::string_view status, std::string_view body,
                               const std::optional<std::string>& cors_origin);

}  // namespace tovren::local_server
