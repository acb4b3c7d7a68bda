/*
 * Parses a request's head, decides whether the request may be answered, and frames the reply.
 * find_head_end marks where the head stops, parse_request_head reads it into a RequestHead, and
 * screen_request turns that into a verdict with the origin to echo. Parsing does not stop at a
 * header line it finds malformed: it sets a flag, and the refusal comes from screen_request, so a
 * head must be screened before its other fields are used. build_routed_reply then writes the
 * answer with that origin.
 */
#include "local_server/http_framing.hpp"

#include <algorithm>
#include <limits>

#include "text/unicode_text.hpp"

namespace tovren::local_server {
namespace {

bool is_control_character(char c) {
  // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for values below
  // 0x20 without the cast.
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && byte != '\t') || byte == 0x7f;
}

bool is_port(std::string_view text) {
  // Five digits at most keep stoul far from overflow; 65535 passes and 65536 does not.
  if (text.empty() || text.size() > 5) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return std::stoul(std::string(text)) <= 65535;
}

}  // namespace

std::optional<std::size_t> find_head_end(std::string_view buffer, std::size_t from) {
  // Gives the offset of the terminator's first byte: 14 when it directly follows GET / HTTP/1.1,
  // so the body begins four bytes later, at 18. A caller resuming with from has to step back three
  // bytes, as the four may be split between two reads.
  const std::size_t at = buffer.find("\r\n\r\n", from);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
  std::string_view digits = text::trim_unicode_whitespace(value);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checks before multiplying, as the unsigned arithmetic would wrap unnoticed. With
    // 1844674407370955161 read so far, a 5 still fits and gives the 64-bit maximum; a 6 is
    // refused.
    if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

std::optional<RequestHead> parse_request_head(std::string_view head_bytes) {
  // The lines are views into decoded, so whatever head keeps is copied into its own strings.
  const std::string decoded = text::lossy_utf8(head_bytes);
  const std::vector<std::string_view> lines = text::split_lines(decoded);
  const std::vector<std::string_view> request_line =
      text::split_unicode_whitespace(lines.empty() ? std::string_view() : lines.front());
  if (request_line.size() < 2) return std::nullopt;

  RequestHead head;
  head.method = std::string(request_line[0]);
  head.target = std::string(request_line[1]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // A bare CR, an empty line or a folded line ends or splits the head for some readers and
    // not for others; the name must meet its colon directly (RFC 9112).
    if (line.empty() || line.front() == ' ' || line.front() == '\t' ||
        std::ranges::any_of(line, is_control_character)) {
      head.malformed = true;
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    if (name.find_first_of(" \t") != std::string_view::npos) {
      head.malformed = true;
      continue;
    }
    const std::string_view value = line.substr(colon + 1);
    if (text::equals_ignoring_ascii_case(name, "content-length")) {
      head.content_length = parse_content_length(value.substr(0, value.find(':'))).value_or(0);
    } else if (text::equals_ignoring_ascii_case(name, "origin")) {
      // Readers may differ on which of two Origin lines counts, so a repeat spoils the head; Host
      // and Authorization are treated alike.
      if (head.origin) head.malformed = true;
      head.origin = std::string(text::trim_unicode_whitespace(value));
    } else if (text::equals_ignoring_ascii_case(name, "host")) {
      if (head.host) head.malformed = true;
      head.host = std::string(text::trim_unicode_whitespace(value));
    } else if (text::equals_ignoring_ascii_case(name, "authorization")) {
      if (head.has_authorization) head.malformed = true;
      head.has_authorization = true;
      const std::string_view credentials = text::trim_unicode_whitespace(value);
      constexpr std::string_view bearer = "bearer ";
      // The value is trimmed first, so a bare Bearer is too short to match and leaves game_key
      // unset; Bearer abc gives abc.
      if (credentials.size() > bearer.size() &&
          text::equals_ignoring_ascii_case(credentials.substr(0, bearer.size()), bearer)) {
        head.game_key = std::string(text::trim_unicode_whitespace(credentials.substr(bearer.size())));
      }
    } else if (text::equals_ignoring_ascii_case(name, "sec-fetch-site")) {
      const std::string_view site = text::trim_unicode_whitespace(value);
      if (text::equals_ignoring_ascii_case(site, "cross-site") || text::equals_ignoring_ascii_case(site, "same-site")) {
        head.from_another_site = true;
      }
    }
  }
  return head;
}

// A port may be missing but otherwise must be 0 to 65535; an IPv6 host keeps its brackets. A path
// is not split off, so its slash stays in the host or port part and is refused there, and the
// origin null fails for lack of a scheme separator.
std::optional<Origin> parse_origin(std::string_view origin) {
  const std::size_t separator = origin.find("://");
  if (separator == std::string_view::npos || separator == 0) return std::nullopt;
  Origin parsed;
  parsed.scheme = origin.substr(0, separator);
  std::string_view rest = origin.substr(separator + 3);
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    parsed.host = rest.substr(0, close + 1);
  } else {
    parsed.host = rest.substr(0, rest.find(':'));
  }
  rest.remove_prefix(parsed.host.size());
  if (!rest.empty()) {
    if (rest.front() != ':' || !is_port(rest.substr(1))) return std::nullopt;
    parsed.port = static_cast<std::uint16_t>(std::stoul(std::string(rest.substr(1))));
  }
  const auto is_host_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '[' || c == ']' || c == ':';
  };
  const auto is_scheme_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '.' ||
           c == '-';
  };
  if (parsed.host.empty() || !std::ranges::all_of(parsed.host, is_host_char) ||
      !std::ranges::all_of(parsed.scheme, is_scheme_char)) {
    return std::nullopt;
  }
  return parsed;
}

bool is_allowed_origin(std::string_view origin) {
  const std::optional<Origin> parsed = parse_origin(origin);
  if (!parsed) return false;
  for (std::string_view own : PAGE_ORIGINS) {
    if (*parsed == parse_origin(own)) return true;
  }
  // Pages served from this machine by a game's own tools or a development server.
  return parsed->scheme == "http" && parsed->port && (parsed->host == "localhost" || parsed->host == "127.0.0.1");
}

bool is_allowed_host(std::string_view host) {
  std::string_view name = host;
  std::string_view rest;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    name = host.substr(0, close + 1);
    rest = host.substr(close + 1);
  } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    name = host.substr(0, colon);
    rest = host.substr(colon);
  }
  // What follows the name must be nothing, or a colon and a valid port: localhost:8080 passes,
  // while localhost with a bare colon does not.
  if (!rest.empty() && !(rest.starts_with(':') && is_port(rest.substr(1)))) return false;
  return name == "127.0.0.1" || name == "[::1]" || text::equals_ignoring_ascii_case(name, "localhost");
}

// Malformed comes first, since the later checks read fields that such a head leaves in doubt. A
// body of exactly LOCAL_SERVER_MAX_BODY bytes is still within the limit. Requests with neither an
// Origin nor fetch metadata, as programs other than browsers tend to send, go straight on to the
// Host check.
Screening screen_request(const RequestHead& head) {
  if (head.malformed) return {Verdict::bad_request, std::nullopt};
  if (head.content_length > LOCAL_SERVER_MAX_BODY) return {Verdict::payload_too_large, std::nullopt};
  const bool allowed_origin = head.origin && is_allowed_origin(*head.origin);
  if (head.origin && !allowed_origin) return {Verdict::forbidden, std::nullopt};
  // A web page's request without an Origin (a no-cors GET, an image) still carries fetch
  // metadata; only the launcher's own pages may reach us from another site.
  if (head.from_another_site && !allowed_origin) return {Verdict::forbidden, std::nullopt};
  if (head.host && !is_allowed_host(*head.host)) return {Verdict::forbidden, std::nullopt};
  Screening screening;
  if (allowed_origin) screening.cors_origin = head.origin;
  return screening;
}

std::string build_routed_reply(std::string_view status, std::string_view body,
                               const std::optional<std::string>& cors_origin) {
  // cors_origin is written as it stands, so it must come from screen_request, whose accepted
  // origins hold no line break. Content-Length counts bytes, so an é in UTF-8 adds two.
  std::string reply;
  reply.reserve(256 + body.size());
  reply.append("HTTP/1.1 ").append(status).append("\r\nContent-Type: application/json; charset=utf-8\r\n");
  if (cors_origin) {
    reply.append("Access-Control-Allow-Origin: ").append(*cors_origin).append("\r\n");
    reply.append("Access-Control-Allow-Methods: GET, POST, DELETE, OPTIONS\r\n");
    reply.append("Access-Control-Allow-Headers: Content-Type, Authorization\r\n");
  }
  reply.append("Content-Length: ").append(std::to_string(body.size())).append("\r\nConnection: close\r\n\r\n");
  reply.append(body);
  return reply;
}

}  // namespace tovren::local_server
