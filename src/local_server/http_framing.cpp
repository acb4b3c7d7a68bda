#include "local_server/http_framing.hpp"

#include <algorithm>
#include <limits>

#include "text/unicode_text.hpp"

namespace tovren::local_server {
namespace {

// Header names are matched on a lower-cased copy of the line's start. Only ASCII letters can
// lower-case into the names we look for, so an ASCII comparison is exact.
bool starts_with_name(std::string_view line, std::string_view lower_name) {
  if (line.size() < lower_name.size()) return false;
  for (std::size_t i = 0; i < lower_name.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_name[i]) return false;
  }
  return true;
}

bool is_port(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return std::stoul(std::string(text)) <= 65535;
}

}  // namespace

std::optional<std::size_t> find_head_end(std::string_view buffer, std::size_t from) {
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
    if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

std::optional<RequestHead> parse_request_head(std::string_view head_bytes) {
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
    const std::size_t colon = line.find(':');
    if (starts_with_name(line, "content-length:")) {
      std::string_view value = line.substr(colon + 1);
      value = value.substr(0, value.find(':'));
      head.content_length = parse_content_length(value).value_or(0);
    } else if (starts_with_name(line, "origin:")) {
      head.origin = std::string(text::trim_unicode_whitespace(line.substr(colon + 1)));
    } else if (starts_with_name(line, "host:")) {
      head.host = std::string(text::trim_unicode_whitespace(line.substr(colon + 1)));
    }
  }
  return head;
}

bool is_allowed_origin(std::string_view origin) {
  for (std::string_view own : PAGE_ORIGINS) {
    if (origin == own) return true;
  }
  return origin.starts_with("http://localhost:") || origin.starts_with("http://127.0.0.1:");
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
  if (!rest.empty() && !(rest.starts_with(':') && is_port(rest.substr(1)))) return false;
  return name == "127.0.0.1" || name == "[::1]" || text::equals_ignoring_ascii_case(name, "localhost");
}

Screening screen_request(const RequestHead& head) {
  if (head.content_length > LOCAL_SERVER_MAX_BODY) return {Verdict::payload_too_large, std::nullopt};
  Screening screening;
  if (head.origin) {
    if (!is_allowed_origin(*head.origin)) return {Verdict::forbidden, std::nullopt};
    screening.cors_origin = head.origin;
  }
  if (head.host && !is_allowed_host(*head.host)) return {Verdict::forbidden, std::nullopt};
  return screening;
}

std::string build_routed_reply(std::string_view status, std::string_view body,
                               const std::optional<std::string>& cors_origin) {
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
