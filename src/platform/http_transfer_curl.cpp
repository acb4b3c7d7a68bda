/*
 * Runs one HTTP exchange over libcurl's multi interface, on the caller's thread. open() drives the
 * transfer until a final response head, an end or a stall, and next_chunk() then drives it further
 * whenever no body piece is waiting. libcurl reports back through header_callback and
 * body_callback, which run inside perform() or easy_pause() and leave their findings in the
 * members that both loops test. Errors come back as texts built from the stage, the address and
 * libcurl's own message.
 */
#include "platform/http_transfer_curl.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/process.hpp"
#include "platform/url_parts.hpp"

namespace tovren::platform::http::detail {
namespace {

constexpr long max_redirects = 30;

std::string lower(std::string_view text) {
  std::string result(text);
  // The unsigned parameter matters: tolower is undefined for negative values other than EOF, which
  // bytes above 0x7f would be as signed char.
  std::ranges::transform(result, result.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "name: value" split at the first colon, the name lower-cased; none for a line without one.
std::optional<std::pair<std::string, std::string_view>> split_header(std::string_view line) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return std::pair{lower(trim(line.substr(0, colon))), trim(line.substr(colon + 1))};
}

}  // namespace

CurlTransfer::CurlTransfer(const CurlLibrary& curl, Request request) : m_curl(curl), m_request(std::move(request)) {}

// The easy handle leaves the multi handle before either is cleaned up, as libcurl requires. The
// header list goes last because the easy handle refers to it without a copy. Either handle may be
// null when start() failed early.
CurlTransfer::~CurlTransfer() {
  if (m_multi != nullptr && m_easy != nullptr) m_curl.multi_remove_handle(m_multi, m_easy);
  if (m_easy != nullptr) m_curl.easy_cleanup(m_easy);
  if (m_multi != nullptr) m_curl.multi_cleanup(m_multi);
  m_curl.slist_free_all(m_header_list);
}

std::expected<std::unique_ptr<CurlTransfer>, std::string> CurlTransfer::open(Request request) {
  auto curl = curl_library();
  if (!curl) return std::unexpected("request to " + request.url + " failed: " + curl.error());
  // With CURLOPT_NOSIGNAL libcurl no longer guards its TLS writes, and a peer that hangs up
  // would otherwise end the launcher with SIGPIPE.
  ignore_sigpipe();
  // The object stays at this heap address for life: start() gives libcurl pointers to it and to
  // its error buffer.
  std::unique_ptr<CurlTransfer> transfer(new CurlTransfer(**curl, std::move(request)));
  if (auto started = transfer->start(); !started) return std::unexpected(started.error());
  const auto waiting_since = Clock::now();
  while (true) {
    transfer->perform();
    // m_head_in also ends the loop when the whole response arrived in one perform(), or when the
    // transfer failed just after its head. Such a failure is not lost: next_chunk() reports it
    // once the body received so far has been handed out.
    if (transfer->m_head_in || transfer->m_done) break;
    if (transfer->stalled(waiting_since)) return std::unexpected(stalled_text(*transfer->m_request.stall_limit));
    transfer->wait_for_activity(waiting_since);
  }
  if (transfer->m_head_in) return transfer;
  // A refusal is tested before m_result because libcurl only knows that a callback stopped it,
  // while m_refusal holds the actual reason.
  if (transfer->m_refusal) return std::unexpected("request to " + transfer->m_request.url + " failed: " + *transfer->m_refusal);
  if (transfer->m_result != CURLE_OK) return std::unexpected(transfer->failure_text("request to"));
  return std::unexpected("request to " + transfer->m_request.url + " failed: no response head was received");
}

std::expected<void, std::string> CurlTransfer::start() {
  m_easy = m_curl.easy_init();
  m_multi = m_curl.multi_init();
  if (m_easy == nullptr || m_multi == nullptr)
    return std::unexpected("request to " + m_request.url + " failed: the HTTP client could not be set up");
  for (const auto& header : m_request.headers) {
    // slist_append returns null on failure and leaves the old list as it was. Keeping the result
    // apart until it is tested lets the destructor still free that list.
    curl_slist* extended = m_curl.slist_append(m_header_list, header.c_str());
    if (extended == nullptr) return std::unexpected("request to " + m_request.url + " failed: out of memory");
    m_header_list = extended;
  }

  m_curl.easy_setopt(m_easy, CURLOPT_URL, m_request.url.c_str());
  m_curl.easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Applies to redirect targets only; the first address may still be http under https_only.
  m_curl.easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     m_request.redirects == Redirects::https_only ? "https" : "http,https");
  if (m_request.time_limit) {
    // This limit covers the whole transfer, body included, so time the caller spends between
    // chunks counts against it. The stall limit is kept by this class instead and leaves that time
    // out.
    m_curl.easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, static_cast<long>(m_request.time_limit->count()));
  }
  m_curl.easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
  m_curl.easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 1L);
  m_curl.easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 2L);
  m_curl.easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_error_buffer);
  m_curl.easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::header_callback);
  m_curl.easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
  m_curl.easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::body_callback);
  m_curl.easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
  if (m_request.follow == FollowRedirects::yes) {
    m_curl.easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    m_curl.easy_setopt(m_easy, CURLOPT_MAXREDIRS, max_redirects);
  }
  if (m_request.post_body) {
    m_curl.easy_setopt(m_easy, CURLOPT_POST, 1L);
    // libcurl does not copy the data given to POSTFIELDS, so m_request.post_body must stay
    // unchanged until the transfer ends. The explicit size lets the body contain zero bytes.
    m_curl.easy_setopt(m_easy, CURLOPT_POSTFIELDS, m_request.post_body->data());
    m_curl.easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_request.post_body->size()));
  }
  if (m_header_list != nullptr) m_curl.easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_header_list);

  if (m_curl.multi_add_handle(m_multi, m_easy) != CURLM_OK)
    return std::unexpected("request to " + m_request.url + " failed: the HTTP client could not be set up");
  return {};
}

void CurlTransfer::perform() {
  int running = 0;
  const CURLMcode performed = m_curl.multi_perform(m_multi, &running);
  if (performed != CURLM_OK) {
    // A failure of the multi handle itself yields no DONE message, so the end is recorded by hand.
    // Its text goes into m_error_buffer, where failure_text() looks first, and the result code
    // only has to differ from CURLE_OK.
    m_done = true;
    m_result = CURLE_RECV_ERROR;
    std::snprintf(m_error_buffer, sizeof m_error_buffer, "%s", m_curl.multi_strerror(performed));
    return;
  }
  int queued = 0;
  while (CURLMsg* message = m_curl.multi_info_read(m_multi, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) {
      m_done = true;
      m_result = message->data.result;
    }
  }
}

bool CurlTransfer::stalled(Clock::time_point waiting_since) const {
  if (!m_request.stall_limit) return false;
  // The later of the two times counts. With a wait begun at 10 s, a last byte at 12 s and a limit
  // of 5 s, the stall comes at 17 s. Before any byte has arrived, m_last_byte is the clock's epoch
  // and the start of the wait decides.
  return Clock::now() - std::max(waiting_since, m_last_byte) >= *m_request.stall_limit;
}

void CurlTransfer::wait_for_activity(Clock::time_point waiting_since) {
  auto wait = std::chrono::milliseconds(1000);
  if (m_request.stall_limit) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        std::max(waiting_since, m_last_byte) + *m_request.stall_limit - Clock::now());
    // Rounding up and the floor of 1 ms keep the loop from spinning with zero waits just before
    // the limit: 250.3 ms left waits up to 251 ms, 4 s left waits 1000 ms, and a limit already
    // passed waits 1 ms.
    wait = std::clamp(left, std::chrono::milliseconds(1), wait);
  }
  m_curl.multi_poll(m_multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
}

std::expected<std::optional<std::string>, std::string> CurlTransfer::next_chunk() {
  // A wait for the next piece begins now: time the caller spent with the last one is no stall.
  const auto waiting_since = Clock::now();
  while (true) {
    // m_stall is kept, so each later call reports the same stall instead of resuming the transfer.
    if (m_stall) return std::unexpected(*m_stall);
    // Waiting data is handed out before m_done is looked at; otherwise the last piece of a
    // finished or failed transfer would be lost.
    if (!m_pending.empty()) {
      std::string chunk = std::move(m_pending);
      m_pending.clear();
      if (m_paused) {
        // Cleared before easy_pause, since body_callback may run inside that call and set it
        // again. Clearing it afterwards would wipe out the new pause, and the transfer would never
        // be resumed.
        m_paused = false;
        // May hand the held-back data to body_callback at once, refilling m_pending.
        m_curl.easy_pause(m_easy, CURLPAUSE_CONT);
      }
      return chunk;
    }
    if (m_done) {
      if (m_result != CURLE_OK) return std::unexpected(failure_text("reading the response from"));
      // An empty optional marks the regular end of the body, as opposed to an error.
      return std::optional<std::string>{};
    }
    perform();
    if (m_pending.empty() && !m_done) {
      if (stalled(waiting_since)) {
        m_stall = stalled_text(*m_request.stall_limit);
        continue;
      }
      wait_for_activity(waiting_since);
    }
  }
}

std::string CurlTransfer::failure_text(std::string_view stage) const {
  // The error buffer holds the more specific message but may be empty, in which case the general
  // text for the result code serves. Line breaks inside it become spaces so that the text stays on
  // one line.
  std::string detail = m_error_buffer[0] != '\0' ? std::string(m_error_buffer) : m_curl.easy_strerror(m_result);
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
  std::ranges::replace_if(detail, [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return std::string(stage) + " " + m_request.url + " failed: " + detail;
}

void CurlTransfer::mark_head_in() {
  long code = 0;
  m_curl.easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code);
  m_status = static_cast<int>(code);
  // A chunked body is delimited by its chunks, so a Content-Length beside it is disregarded and
  // the length is reported as unknown.
  m_content_length = m_block_is_chunked ? std::nullopt : m_block_length;
  m_head_in = true;
}

bool CurlTransfer::redirect_allowed() {
  if (!m_request.check_redirect) return true;
  char* effective = nullptr;
  // During a chain of redirects this is the address that has just answered, not the one first
  // asked for, so a Location is read against the right base.
  m_curl.easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &effective);
  const std::string from = effective != nullptr ? effective : m_request.url;
  const auto target = redirect_target(from, m_block_location);
  if (!target) {
    m_refusal = "the redirect to \"" + m_block_location + "\" cannot be read as an address";
    return false;
  }
  if (auto allowed = m_request.check_redirect(from, *target); !allowed) {
    m_refusal = allowed.error();
    return false;
  }
  return true;
}

bool CurlTransfer::on_header_line(std::string_view line) {
  if (m_head_in) return true;  // trailers of a chunked body
  if (line.starts_with("HTTP/")) {
    // Each response in the exchange opens with a status line. Resetting here keeps the Location or
    // length of a redirect or interim response from being taken for the next one's.
    m_block_location.clear();
    m_block_is_chunked = false;
    m_block_length.reset();
    return true;
  }
  if (!trim(line).empty()) {
    auto header = split_header(line);
    if (!header) return true;
    const auto& [name, value] = *header;
    if (name == "location") {
      m_block_location = std::string(value);
    } else if (name == "transfer-encoding") {
      m_block_is_chunked = lower(value).find("chunked") != std::string::npos;
    } else if (name == "content-length") {
      std::uint64_t length = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      // The length counts only if the whole value is a number that fits: "1234" gives 1234, while
      // "12, 12" or an overflowing number leaves it unset.
      if (error == std::errc{} && end == value.data() + value.size()) m_block_length = length;
    }
    return true;
  }
  // The blank line ends a head. Interim (1xx) heads and redirects that libcurl follows are not
  // the response the caller asked for.
  long code = 0;
  m_curl.easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code);
  const bool interim = code >= 100 && code < 200;
  // A 3xx without a Location is not followed, so it falls through and becomes the final response.
  const bool followed =
      m_request.follow == FollowRedirects::yes && code >= 300 && code < 400 && !m_block_location.empty();
  // The caller's say comes before libcurl asks the next address for anything.
  if (followed) return redirect_allowed();
  if (!interim) mark_head_in();
  return true;
}

std::size_t CurlTransfer::header_callback(char* data, std::size_t size, std::size_t count, void* self) {
  static_cast<CurlTransfer*>(self)->m_last_byte = Clock::now();
  // Any other count than the one given makes libcurl end the transfer.
  if (!static_cast<CurlTransfer*>(self)->on_header_line(std::string_view(data, size * count))) return 0;
  return size * count;
}

std::size_t CurlTransfer::body_callback(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  // libcurl passes no body of a redirect it follows, so body bytes always belong to the final
  // response, even if its head was not recognised as such.
  if (!transfer.m_head_in) transfer.mark_head_in();
  transfer.m_last_byte = Clock::now();
  if (!transfer.m_pending.empty()) {
    // Returning PAUSE means libcurl has kept these bytes and will deliver them again after
    // CURLPAUSE_CONT. They must not be stored here, or they would appear twice.
    transfer.m_paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  transfer.m_pending.assign(data, size * count);
  return size * count;
}

}  // namespace tovren::platform::http::detail
