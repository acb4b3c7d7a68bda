/*
 * Turns one connection's bytes into a request to route, a fixed refusal or a plain close. Bytes
 * gather in one buffer while the reader moves from head to body to done: the head's end is looked
 * for first, then the head is parsed and screened, then the declared length is awaited. The
 * finished request is moved out, so it can be taken once, after `Next::route`.
 */
#include "local_server/request_reader.hpp"

#include <algorithm>

namespace tovren::local_server {
namespace {

std::string_view fixed_reply_for(Verdict verdict) {
  switch (verdict) {
    case Verdict::bad_request:
      return BAD_REQUEST_REPLY;
    case Verdict::payload_too_large:
      return PAYLOAD_TOO_LARGE_REPLY;
    case Verdict::forbidden:
    case Verdict::route:
      break;
  }
  return FORBIDDEN_REPLY;
}

}  // namespace

RequestReader::Next RequestReader::received(std::string_view bytes) {
  if (m_phase == Phase::done) return Next::close;
  // A head end may straddle two reads, so the search resumes three bytes before the new ones.
  const std::size_t resume_at = m_buffer.size() >= 3 ? m_buffer.size() - 3 : 0;
  m_buffer.append(bytes);
  if (m_phase == Phase::body) return body_progress();

  // With 100 bytes held and the last three being CR LF CR, the search starts at 97 and matches
  // once LF arrives.
  if (auto head_end = find_head_end(m_buffer, resume_at)) return after_head(*head_end);
  // Checked after the search, so a head whose end arrives in the read that crosses the limit is
  // still parsed.
  if (m_buffer.size() >= LOCAL_SERVER_MAX_HEADER) {
    m_phase = Phase::done;
    return Next::close;
  }
  return Next::read_more;
}

RequestReader::Next RequestReader::stream_ended() {
  if (m_phase != Phase::body) {
    m_phase = Phase::done;
    return Next::close;
  }
  // A body cut short is routed as far as it came.
  m_request.body = m_buffer.substr(m_body_start);
  m_phase = Phase::done;
  return Next::route;
}

RequestReader::Next RequestReader::after_head(std::size_t head_end) {
  auto head = parse_request_head(std::string_view(m_buffer).substr(0, head_end));
  if (!head) {
    m_phase = Phase::done;
    return Next::close;
  }
  Screening screening = screen_request(*head);
  if (screening.verdict != Verdict::route) {
    m_phase = Phase::done;
    m_fixed_reply = fixed_reply_for(screening.verdict);
    return Next::send_fixed;
  }
  m_request.method = std::move(head->method);
  m_request.target = std::move(head->target);
  m_request.cors_origin = std::move(screening.cors_origin);
  m_request.game_key = std::move(head->game_key);
  // Skips the CR LF CR LF itself: a head of 120 bytes puts the body at offset 124.
  m_body_start = head_end + 4;
  m_content_length = head->content_length;
  m_phase = Phase::body;
  // The read that ended the head may already hold the whole body, and a length of 0 routes at
  // once.
  return body_progress();
}

RequestReader::Next RequestReader::body_progress() {
  const std::size_t available = m_buffer.size() - m_body_start;
  if (available < m_content_length) return Next::read_more;
  // Anything after the declared body (a second, pipelined request) is left unread.
  m_request.body = m_buffer.substr(m_body_start, static_cast<std::size_t>(m_content_length));
  m_phase = Phase::done;
  return Next::route;
}

RoutableRequest RequestReader::take_request() { return std::move(m_request); }

}  // namespace tovren::local_server
