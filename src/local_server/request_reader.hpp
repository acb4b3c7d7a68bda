#pragma once
// Collects one request from the bytes a connection delivers, read by read, and says what the
// connection must do next. It does no I/O, so the connection code stays a short loop and the
// fuzzer can drive the same rules.

#include <optional>
#include <string>
#include <string_view>

#include "local_server/http_framing.hpp"

namespace tovren::local_server {

struct RoutableRequest {
  std::string method;
  std::string target;
  std::string body;
  std::optional<std::string> cors_origin;
  std::optional<std::string> game_key;
};

class RequestReader {
 public:
  enum class Next {
    read_more,      // read up to LOCAL_SERVER_READ_CHUNK bytes and call `received`
    close,          // close without a reply
    send_fixed,     // write `fixed_reply()`, then close
    route,          // `take_request()` and route it
  };

  // Appends the bytes of one successful, non-empty read.
  Next received(std::string_view bytes);
  // The peer closed its side, or a read failed.
  Next stream_ended();

  // True once reading is past the head: it came whole, or the request ended before it did.
  bool head_complete() const { return m_phase != Phase::head; }
  std::string_view fixed_reply() const { return m_fixed_reply; }
  RoutableRequest take_request();

 private:
  Next after_head(std::size_t head_end);
  Next body_progress();

  enum class Phase { head, body, done };
  Phase m_phase = Phase::head;
  std::string m_buffer;
  std::size_t m_body_start = 0;
  std::uint64_t m_content_length = 0;
  std::string_view m_fixed_reply;
  RoutableRequest m_request;
};

}  // namespace tovren::local_server
