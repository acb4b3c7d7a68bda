#pragma once
// A loopback HTTP/1.1 server for tests. It listens on 127.0.0.1 on a free port, serves each
// connection on its own thread, answers one request per connection (then closes it), logs
// every request it reads, and stops and joins everything in its destructor.
//
//   HttpStub stub;
//   stub.on("GET", "/game.zip", StubReply{.body = zip_bytes});
//   stub.on("GET", "/slow", StubReply{.body = "abcdef", .piece_size = 2, .piece_delay = 50ms});
//   stub.on("GET", "/cut", StubReply{.body = "abc", .announced_length = 10});  // 3 of 10, then close
//   stub.on("GET", "/flood", StubReply{.body = "abc", .framing = BodyFraming::chunked, .endless = true});
//   stub.serve_folder("/files/", temp_dir);                                      // GET /files/<name>
//   auto response = http::get(stub.url("/game.zip"));
//   EXPECT_EQ(stub.requests().at(0).header("accept-encoding"), std::nullopt);

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tovren::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as the stub read it.
struct StubRequest {
  std::string method;
  std::string target;  // as sent, query included
  HeaderList headers;  // in the order sent, names as written
  std::string body;    // read by Content-Length (requests without one have no body)

  // The target up to, not including, the first '?'.
  std::string path() const;
  // The value of the last header with that name in any letter case, or none.
  std::optional<std::string> header(std::string_view name) const;
};

enum class BodyFraming {
  content_length,  // Content-Length: the body's size (or `announced_length`)
  chunked,         // Transfer-Encoding: chunked, one chunk per piece
  until_close,     // neither header; the end of the body is the end of the connection
};

struct StubReply {
  int status = 200;
  HeaderList headers{};  // sent as given, before the framing header and "Connection: close"
  std::string body{};
  BodyFraming framing = BodyFraming::content_length;
  // Announce this Content-Length instead of the body's size; when it is larger the body is sent
  // and the connection closed, so the client sees a response cut short.
  std::optional<std::uint64_t> announced_length{};
  // Wait before the status line is sent.
  std::chrono::milliseconds head_delay{0};
  // Send the body in pieces of this many bytes (0: in one piece), waiting `piece_delay` before
  // every piece but the first.
  std::size_t piece_size = 0;
  std::chrono::milliseconds piece_delay{0};
  // Send the body's pieces again and again, for as long as the client reads them: a body
  // that never ends (with Content-Length framing the announced length is a lie).
  bool endless = false;
};

class HttpStub {
 public:
  using Handler = std::function<StubReply(const StubRequest&)>;

  // Binds 127.0.0.1 on port 0 and starts serving; throws std::runtime_error when it cannot.
  HttpStub();
  ~HttpStub();
  HttpStub(const HttpStub&) = delete;
  HttpStub& operator=(const HttpStub&) = delete;

  std::uint16_t port() const { return m_port; }
  // "http://127.0.0.1:<port>" followed by `path` (which should start with '/').
  std::string url(std::string_view path) const;

  // Replies to `method` (exact) on `path` (the target without its query). A later call for the
  // same pair replaces the earlier one.
  void on(std::string method, std::string path, StubReply reply);
  void on(std::string method, std::string path, Handler handler);
  // The reply for requests nothing else matches; at first 404 with the body "no route".
  void set_default(StubReply reply);
  // GET <prefix><name> answers with the bytes of <folder>/<name>, or 404 when there is no such
  // file. Names holding ".." are refused with 404.
  void serve_folder(std::string prefix, std::filesystem::path folder);

  // Every request read so far, in arrival order.
  std::vector<StubRequest> requests() const;
  void clear_requests();

 private:
  void accept_loop();
  void serve_connection(int fd);
  StubReply reply_for(const StubRequest& request);
  // Sleeps, but wakes early when the stub stops; false once it is stopping.
  bool pause(std::chrono::milliseconds delay);

  int m_listen_fd = -1;
  int m_wake_pipe[2] = {-1, -1};
  std::uint16_t m_port = 0;

  mutable std::mutex m_mutex;
  std::condition_variable m_stop_signal;
  bool m_stopping = false;
  std::map<std::pair<std::string, std::string>, Handler> m_routes;
  std::vector<std::pair<std::string, std::filesystem::path>> m_folders;
  StubReply m_default;
  std::vector<StubRequest> m_requests;
  std::set<int> m_open_connections;
  std::vector<std::thread> m_connection_threads;
  std::thread m_accept_thread;
};

}  // namespace tovren::test
