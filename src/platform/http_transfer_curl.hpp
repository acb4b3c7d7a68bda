#pragma once
// One HTTP exchange on a libcurl easy handle driven by its own multi handle, so the caller can
// stop once the response head is in and then pull the body piece by piece. While a piece is
// unread the transfer is paused, so no more than one piece is ever held.

#include <curl/curl.h>

#include <chrono>
#include <optional>
#include <vector>

#include "platform/curl_library.hpp"
#include "platform/http_client.hpp"

namespace tovren::platform::http::detail {

enum class FollowRedirects { no, yes };

struct Request {
  std::string url{};  // already checked by check_url
  FollowRedirects follow = FollowRedirects::no;
  std::optional<std::string> post_body{};
  std::vector<std::string> headers{};  // "Name: value" lines, already checked
  Redirects redirects = Redirects::http_or_https;
  RedirectCheck check_redirect{};
  std::optional<std::chrono::milliseconds> time_limit{};
  // Given up once no byte has arrived for this long while the caller waited (see get()).
  std::optional<std::chrono::milliseconds> stall_limit{};
};

class CurlTransfer final : public StreamedResponse {
 public:
  using Clock = std::chrono::steady_clock;

  // Sends the request and returns once the head of the final response has arrived.
  static std::expected<std::unique_ptr<CurlTransfer>, std::string> open(Request request);

  ~CurlTransfer() override;
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  int status() const override { return m_status; }
  std::optional<std::uint64_t> content_length() const override { return m_content_length; }
  std::expected<std::optional<std::string>, std::string> next_chunk() override;

 private:
  CurlTransfer(const CurlLibrary& curl, Request request);
  std::expected<void, std::string> start();
  // Lets libcurl do what it can without blocking and collects the end of the transfer.
  void perform();
  // Blocks until a socket of the transfer is ready, a second has passed or the stall limit of a
  // wait that began at `waiting_since` runs out.
  void wait_for_activity(Clock::time_point waiting_since);
  // True once no byte has arrived for the stall limit since `waiting_since`.
  bool stalled(Clock::time_point waiting_since) const;
  std::string failure_text(std::string_view stage) const;
  // False stops the transfer: a redirect the caller refuses.
  bool on_header_line(std::string_view line);
  bool redirect_allowed();
  void mark_head_in();

  static std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t body_callback(char* data, std::size_t size, std::size_t count, void* self);

  const CurlLibrary& m_curl;
  Request m_request;
  CURL* m_easy = nullptr;
  CURLM* m_multi = nullptr;
  curl_slist* m_header_list = nullptr;
  char m_error_buffer[CURL_ERROR_SIZE] = {};

  bool m_head_in = false;
  bool m_done = false;
  bool m_paused = false;
  CURLcode m_result = CURLE_OK;
  int m_status = 0;
  std::optional<std::uint64_t> m_content_length;
  std::string m_pending;
  std::optional<std::string> m_refusal;
  // When the last header or body byte arrived; the stall limit counts from here.
  Clock::time_point m_last_byte{};
  std::optional<std::string> m_stall;

  // What the header block being received says about itself.
  std::string m_block_location;
  bool m_block_is_chunked = false;
  std::optional<std::uint64_t> m_block_length;
};

}  // namespace tovren::platform::http::detail
