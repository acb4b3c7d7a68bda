#pragma once
// The HTTP client over libcurl: a streamed GET (status, content length, then the body chunk by
// chunk) and a POST with one header and a JSON body. Certificates are verified, bodies are not
// decompressed behind the caller's back, and only absolute http:// or https:// addresses are
// accepted (checked before anything is sent). Error texts are the client's description of the
// failure, one line that names the address ("request to <url> failed: <cause>", "reading the
// response from <url> failed: <cause>", "invalid URL …"), which callers embed in their own
// messages. Each call builds its own client; nothing is shared or pooled between calls.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovren::platform::http {

// A GET whose head has arrived; the body is read with `next_chunk`. Not thread-safe.
class StreamedResponse {
 public:
  virtual ~StreamedResponse() = default;
  virtual int status() const = 0;
  // The Content-Length of the response, when it gave one.
  virtual std::optional<std::uint64_t> content_length() const = 0;
  // The next piece of the body; none at its end; an error text when the transfer breaks (the
  // connection fails, or it closes before the announced Content-Length was reached). The
  // transfer is paused while a piece is unread, so the body is never held whole.
  virtual std::expected<std::optional<std::string>, std::string> next_chunk() = 0;
};

// Where a GET may be redirected to. A download that must stay on https (the launcher's own
// update) must not be turned to plain http by a redirect.
enum class Redirects { http_or_https, https_only };

// Asked before a GET follows a redirect, with the address that answered and the absolute
// address it sends the request on to. An error text ends the request there, before the new
// address is asked for anything; the error then reads "request to <url> failed: <that text>".
using RedirectCheck = std::function<std::expected<void, std::string>(std::string_view from, std::string_view to)>;

// Sends a GET and returns once the head of the final response is in (no time limit; up to 30
// redirects followed). With a stall limit the request, and later its body, is given up once no
// byte has arrived for that long while the caller waited for one; the error is then exactly
// `stalled_text(limit)`, not a description of the client's, so callers can show it as it is.
std::expected<std::unique_ptr<StreamedResponse>, std::string> get(
    std::string_view url, Redirects redirects = Redirects::http_or_https, RedirectCheck check_redirect = {},
    std::optional<std::chrono::milliseconds> stall_limit = std::nullopt);

// "The download stalled: no data arrived for 60 seconds."
std::string stalled_text(std::chrono::milliseconds limit);

struct PostReply {
  int status = 0;
  // The whole reply body, or the error that cut it off.
  std::expected<std::string, std::string> body{};
};

// Sends a POST with `header_name: header_value`, Content-Type application/json and the body;
// redirects are not followed. A header name that is not a token, or a value holding CR, LF,
// NUL or another control character, is refused before sending (the error never shows the
// value). An error means no reply head arrived; a body cut short after the head is `body`'s.
// With a time limit the whole exchange is given up when it runs out.
std::expected<PostReply, std::string> post_json(std::string_view url, std::string_view header_name,
                                                std::string_view header_value, std::string_view json_body,
                                                std::optional<std::chrono::milliseconds> time_limit = std::nullopt);

// The registered reason phrase of a status code ("Not Found"), or empty when none is registered.
std::string_view reason_phrase(int status);
// "404 Not Found"; a code without a phrase gets "<unknown status code>" (downloads).
std::string download_status_text(int status);
// "422 Unprocessable Entity"; a code without a phrase gets "Error" (the feedback relay).
std::string relay_status_text(int status);

}  // namespace tovren::platform::http
