/*
 * Checks the caller's input, then opens a `CurlTransfer` for either a GET or a POST. `get` hands
 * the open transfer to the caller, who pulls the body from it piece by piece. `post_json` drains
 * the same kind of transfer itself and returns the body whole.
 */
#include "platform/http_client.hpp"
#include "platform/http_request_checks.hpp"
#include "platform/http_transfer_curl.hpp"

namespace tovren::platform::http {

std::expected<std::unique_ptr<StreamedResponse>, std::string> get(std::string_view url, Redirects redirects,
                                                                  RedirectCheck check_redirect,
                                                                  std::optional<std::chrono::milliseconds> stall_limit) {
  if (auto valid = check_url(url); !valid) return std::unexpected(valid.error());
  auto transfer = detail::CurlTransfer::open({.url = std::string(url),
                                              .follow = detail::FollowRedirects::yes,
                                              .redirects = redirects,
                                              .check_redirect = std::move(check_redirect),
                                              .stall_limit = stall_limit});
  if (!transfer) return std::unexpected(transfer.error());
  return std::unique_ptr<StreamedResponse>(std::move(*transfer));
}

// `download_to_file` recognises a stall by comparing an error with this text, so the transfer's
// stall error must match it exactly.
std::string stalled_text(std::chrono::milliseconds limit) {
  const auto count = limit.count();
  std::string span;
  // Whole seconds are told as seconds: 60000 gives "60 seconds" and 1000 gives "1 second", while
  // 1500 stays "1500 milliseconds".
  if (count % 1000 == 0) {
    span = std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds");
  } else {
    span = std::to_string(count) + (count == 1 ? " millisecond" : " milliseconds");
  }
  return "The download stalled: no data arrived for " + span + ".";
}

std::expected<PostReply, std::string> post_json(std::string_view url, std::string_view header_name,
                                                std::string_view header_value, std::string_view json_body,
                                                std::optional<std::chrono::milliseconds> time_limit) {
  if (auto valid = check_url(url); !valid) return std::unexpected(valid.error());
  // Runs before the header line is put together, so a refused name or value never gets into a
  // request.
  if (auto valid = check_header(header_name, header_value); !valid) return std::unexpected(valid.error());
  // libcurl reads "Name:" as "remove this header" and "Name;" as "send it empty".
  std::string caller_header = header_value.empty() ? std::string(header_name) + ";"
                                                   : std::string(header_name) + ": " + std::string(header_value);
  auto transfer = detail::CurlTransfer::open({
      .url = std::string(url),
      .follow = detail::FollowRedirects::no,
      .post_body = std::string(json_body),
      // No "Expect: 100-continue" round trip for large bodies.
      .headers = {std::move(caller_header), "Content-Type: application/json", "Expect:"},
      .time_limit = time_limit,
  });
  if (!transfer) return std::unexpected(transfer.error());

  // The body starts as an empty string, not an error, so a reply without a body still succeeds and
  // `append` below has a string to work on.
  PostReply reply{.status = (*transfer)->status(), .body = std::string()};
  while (true) {
    auto chunk = (*transfer)->next_chunk();
    if (!chunk) {
      // The text gathered so far is replaced by the error, but the status is kept and the call
      // itself still succeeds, so callers must check `body` as well.
      reply.body = std::unexpected(chunk.error());
      break;
    }
    // The end is a missing piece, not an empty one.
    if (!*chunk) break;
    reply.body->append(**chunk);
  }
  return reply;
}

}  // namespace tovren::platform::http
