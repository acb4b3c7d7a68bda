// Drives one loopback request through the server's own framing and router: the bytes arrive
// in reads of a size chosen by the first input byte, and whatever is routed is answered from
// a state that holds a profile, a pending join, a session and a beacon (no token, so feedback
// never leaves the process).

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "local_server/http_framing.hpp"
#include "local_server/request_reader.hpp"
#include "local_server/router.hpp"

namespace {

using namespace tovren;
using namespace tovren::local_server;

class NullApp : public desktop::EventEmitter {
 public:
  void emit(std::string_view event, std::string payload_json) override {
    if (event.empty() || payload_json.empty()) std::abort();
  }
};

constexpr std::size_t read_sizes[] = {1, 2, 3, 7, 64, 1000, LOCAL_SERVER_READ_CHUNK};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

// The harness stores no token, so the router must never send anything: the HTTP client is
// replaced by traps.
namespace tovren::platform::http {
std::expected<PostReply, std::string> post_json(std::string_view, std::string_view, std::string_view, std::string_view,
                                                std::optional<std::chrono::milliseconds>) {
  std::abort();
}
std::string relay_status_text(int) { std::abort(); }
}  // namespace tovren::platform::http

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t read_size = read_sizes[data[0] % std::size(read_sizes)];
  const bool peer_closes = data[1] & 1;
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);

  RequestReader reader;
  RequestReader::Next next = RequestReader::Next::read_more;
  for (std::size_t at = 0; at < input.size() && next == RequestReader::Next::read_more; at += read_size)
    next = reader.received(input.substr(at, read_size));
  if (next == RequestReader::Next::read_more && peer_closes) next = reader.stream_ended();
  if (next == RequestReader::Next::send_fixed) {
    check(reader.fixed_reply() == PAYLOAD_TOO_LARGE_REPLY || reader.fixed_reply() == FORBIDDEN_REPLY ||
          reader.fixed_reply() == BAD_REQUEST_REPLY);
  }
  if (next != RequestReader::Next::route) return 0;

  RoutableRequest request = reader.take_request();
  check(!request.method.empty() && !request.target.empty());
  check(request.body.size() <= LOCAL_SERVER_MAX_BODY);
  // Whatever is echoed into the reply's head cannot end a line of it.
  if (request.cors_origin) check(request.cors_origin->find_first_of("\r\n") == std::string::npos);

  static BackendPoster backend;
  LocalServerState state = new_local_server_state();
  state.user_profile.replace(LocalUserProfile{"u", "name", "e@example.test"});
  state.pending_join.replace(PendingJoinSession{"g", "s"});
  state.active_session.replace(ActiveSession{.app_id = "g"});
  state.match_beacon.replace(MatchBeaconPayload{.mode = "duo"});
  auto app = std::make_shared<NullApp>();

  asio::io_context io;
  std::optional<RouteReply> routed;
  asio::co_spawn(io,
                 route_request(std::move(request.method), std::move(request.target), std::move(request.body),
                               std::move(request.game_key), app, state, backend),
                 [&routed](std::exception_ptr fault, RouteReply reply) {
                   check(!fault);
                   routed = std::move(reply);
                 });
  io.run();
  check(routed.has_value());
  check(routed->status.size() > 4 && routed->status[3] == ' ');
  check(!routed->body.empty());

  const std::string reply = build_routed_reply(routed->status, routed->body, request.cors_origin);
  const std::string length_line = "Content-Length: " + std::to_string(routed->body.size()) + "\r\n";
  check(reply.find(length_line) != std::string::npos);
  check(reply.ends_with(routed->body));
  return 0;
}
