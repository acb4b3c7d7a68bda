/*
 * A small HTTP server on the loopback address that lets tests script replies, including slow,
 * wrongly sized and endless ones. One thread accepts connections and gives each its own thread,
 * which reads a single request, records it, picks a reply, sends it and closes. m_mutex guards
 * what those threads share with the test: routes, folders, the default reply, the request log, the
 * open sockets and the stop flag. It is released while a handler runs and while bytes travel. The
 * destructor sets the flag, wakes whatever is blocked and joins the threads before it closes the
 * listening socket.
 */
#include "support/http_stub.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/http_client.hpp"

namespace tovren::test {
namespace {

// Checked before each read of the head, so a peer that never sends the blank line is dropped
// instead of growing the buffer without end.
constexpr std::size_t max_head_size = 1 << 20;

std::string lower(std::string_view text) {
  std::string result(text);
  // Takes unsigned char because std::tolower is undefined for negative values, which a plain char
  // may hold.
  std::ranges::transform(result, result.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE could
    // end the whole test process.
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    // send may take only part of the data, so the loop goes on with the rest.
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads until `buffer` holds at least `size` bytes; false when the peer closes first.
bool read_at_least(int fd, std::string& buffer, std::size_t size) {
  char chunk[16384];
  while (buffer.size() < size) {
    const ssize_t count = ::recv(fd, chunk, sizeof chunk, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    // A chunk may carry more than was asked for, so callers must expect a buffer longer than
    // `size`.
    buffer.append(chunk, static_cast<std::size_t>(count));
  }
  return true;
}

// A request line starts with an upper-case method; anything else (a TLS hello, say) is not HTTP.
bool looks_like_http(std::string_view received) { return received.empty() || (received[0] >= 'A' && received[0] <= 'Z'); }

std::optional<StubRequest> read_request(int fd) {
  std::string buffer;
  std::size_t head_end;
  while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    // Asking for one byte more than is held means waiting for whatever arrives next.
    if (buffer.size() > max_head_size || !read_at_least(fd, buffer, buffer.size() + 1)) return std::nullopt;
    if (!looks_like_http(buffer)) {
      send_all(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return std::nullopt;
    }
  }
  StubRequest request;
  std::istringstream head(buffer.substr(0, head_end));
  std::string line;
  std::getline(head, line);
  // getline splits at the line feed and leaves the carriage return of each CRLF behind.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::istringstream request_line(line);
  request_line >> request.method >> request.target;
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    request.headers.emplace_back(line.substr(0, colon), std::string(trim(std::string_view(line).substr(colon + 1))));
  }
  // Such a client holds its body back until it gets this interim answer, so reading on without
  // sending it could stall both sides.
  if (lower(request.header("expect").value_or("")) == "100-continue") {
    if (!send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return std::nullopt;
  }
  // Stays zero when the header is missing or is not a number, and the request then has an empty
  // body.
  std::size_t length = 0;
  if (auto declared = request.header("content-length")) std::from_chars(declared->data(), declared->data() + declared->size(), length);
  // The last read of the head may already have brought part of the body. With 10 bytes here and a
  // declared length of 25, the next call waits for 15 more.
  std::string body = buffer.substr(head_end + 4);
  if (!read_at_least(fd, body, length)) return std::nullopt;
  request.body = body.substr(0, length);
  return request;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string status_line(int status) {
  const auto phrase = platform::http::reason_phrase(status);
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(phrase.empty() ? "Status" : phrase) + "\r\n";
}

// The size is in hexadecimal: a piece of 300 bytes is sent as "12c", CRLF, the bytes, CRLF. An
// empty piece would give the frame that ends the body.
std::string chunk_frame(std::string_view piece) {
  char size[32];
  const auto end = std::to_chars(size, size + sizeof size, piece.size(), 16).ptr;
  return std::string(size, end) + "\r\n" + std::string(piece) + "\r\n";
}

}  // namespace

std::string StubRequest::path() const { return target.substr(0, target.find('?')); }

std::optional<std::string> StubRequest::header(std::string_view name) const {
  const std::string wanted = lower(name);
  std::optional<std::string> found;
  for (const auto& [key, value] : headers) {
    // No early exit, so the last of several headers with the same name wins.
    if (lower(key) == wanted) found = value;
  }
  return found;
}

HttpStub::HttpStub() : m_default{.status = 404, .body = "no route"} {
  m_listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen_fd < 0) throw std::runtime_error("http stub: socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reads back, so stubs running
  // side by side do not collide.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (::bind(m_listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen_fd, 64) != 0 ||
      ::getsockname(m_listen_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::pipe2(m_wake_pipe, O_CLOEXEC) != 0) {
    // Taken before close, which may change errno.
    const std::string reason = std::strerror(errno);
    ::close(m_listen_fd);
    throw std::runtime_error("http stub: cannot listen on loopback: " + reason);
  }
  m_port = ntohs(address.sin_port);
  // Started last, since the loop uses the listening socket and the pipe as soon as it runs.
  m_accept_thread = std::thread([this] { accept_loop(); });
}

HttpStub::~HttpStub() {
  {
    std::lock_guard lock(m_mutex);
    // Set under the mutex, so a thread in pause() cannot check the flag and then miss the
    // notification that follows.
    m_stopping = true;
    // Wakes connections blocked in recv or send; their threads then close the sockets.
    for (const int fd : m_open_connections) ::shutdown(fd, SHUT_RDWR);
  }
  m_stop_signal.notify_all();
  (void)!::write(m_wake_pipe[1], "x", 1);
  // The accept thread goes first: it alone adds to m_connection_threads, so after this join the
  // list can be walked without the lock.
  m_accept_thread.join();
  for (auto& thread : m_connection_threads) thread.join();
  ::close(m_listen_fd);
  ::close(m_wake_pipe[0]);
  ::close(m_wake_pipe[1]);
}

std::string HttpStub::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void HttpStub::on(std::string method, std::string path, StubReply reply) {
  on(std::move(method), std::move(path), Handler([reply = std::move(reply)](const StubRequest&) { return reply; }));
}

void HttpStub::on(std::string method, std::string path, Handler handler) {
  std::lock_guard lock(m_mutex);
  // Registering the same method and path again replaces the earlier handler.
  m_routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void HttpStub::set_default(StubReply reply) {
  std::lock_guard lock(m_mutex);
  m_default = std::move(reply);
}

void HttpStub::serve_folder(std::string prefix, std::filesystem::path folder) {
  std::lock_guard lock(m_mutex);
  m_folders.emplace_back(std::move(prefix), std::move(folder));
}

std::vector<StubRequest> HttpStub::requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

void HttpStub::clear_requests() {
  std::lock_guard lock(m_mutex);
  m_requests.clear();
}

void HttpStub::accept_loop() {
  while (true) {
    pollfd entries[2] = {{.fd = m_listen_fd, .events = POLLIN, .revents = 0},
                         {.fd = m_wake_pipe[0], .events = POLLIN, .revents = 0}};
    if (::poll(entries, 2, -1) < 0 && errno != EINTR) return;
    // Only the destructor writes to the pipe, so any event on it means stop. After an interrupted
    // poll both revents are still 0 and the loop polls again.
    if (entries[1].revents != 0) return;
    if (entries[0].revents == 0) continue;
    const int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(m_mutex);
    // A connection accepted after the destructor shut down the open ones would not be woken by it,
    // so it is closed here and gets no thread.
    if (m_stopping) {
      ::close(fd);
      return;
    }
    m_open_connections.insert(fd);
    m_connection_threads.emplace_back([this, fd] { serve_connection(fd); });
  }
}

// Returns false once the stub is stopping, even in the middle of the delay, so a long delay does
// not hold up the destructor.
bool HttpStub::pause(std::chrono::milliseconds delay) {
  std::unique_lock lock(m_mutex);
  if (delay.count() > 0) m_stop_signal.wait_for(lock, delay, [this] { return m_stopping; });
  return !m_stopping;
}

StubReply HttpStub::reply_for(const StubRequest& request) {
  Handler handler;
  std::optional<std::filesystem::path> file;
  StubReply fallback;
  {
    std::lock_guard lock(m_mutex);
    // Logged before any reply goes out, so a client that has its answer finds its request in
    // requests().
    m_requests.push_back(request);
    if (auto route = m_routes.find({request.method, request.path()}); route != m_routes.end()) {
      handler = route->second;
    } else {
      for (const auto& [prefix, folder] : m_folders) {
        const std::string path = request.path();
        // The search goes on after a match, so the folder added last wins. With the prefix
        // "/files/", a request for "/files/a/b" maps to "a/b" inside the folder.
        if (request.method == "GET" && path.starts_with(prefix)) file = folder / path.substr(prefix.size());
      }
      fallback = m_default;
    }
  }
  // Called on a copy and without the lock, so a handler may itself call on() or requests() without
  // a deadlock.
  if (handler) return handler(request);
  if (file) {
    const bool escapes = std::ranges::any_of(*file, [](const auto& part) { return part == ".."; });
    auto bytes = escapes ? std::nullopt : read_file(*file);
    if (bytes) return StubReply{.body = std::move(*bytes)};
    return StubReply{.status = 404, .body = "no such file"};
  }
  return fallback;
}

void HttpStub::serve_connection(int fd) {
  if (auto request = read_request(fd)) {
    const StubReply reply = reply_for(*request);
    if (pause(reply.head_delay)) {
      std::string head = status_line(reply.status);
      for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
      // announced_length may differ from the real size, which lets a test fake a body that is cut
      // short.
      if (reply.framing == BodyFraming::content_length)
        head += "Content-Length: " + std::to_string(reply.announced_length.value_or(reply.body.size())) + "\r\n";
      if (reply.framing == BodyFraming::chunked) head += "Transfer-Encoding: chunked\r\n";
      head += "Connection: close\r\n\r\n";
      bool open = send_all(fd, head);
      const bool has_body = request->method != "HEAD";
      // Zero means the whole body in one piece; otherwise 10 bytes with a piece size of 4 go out
      // as 4, 4 and 2.
      const std::size_t piece_size = reply.piece_size == 0 ? std::max<std::size_t>(reply.body.size(), 1) : reply.piece_size;
      bool first_piece = true;
      bool going = true;
      // Runs once for a normal reply. An endless one repeats its body until the client goes away
      // or the stub stops; an empty body is excluded because it would spin without sending
      // anything.
      do {
        for (std::size_t offset = 0; open && going && has_body && offset < reply.body.size(); offset += piece_size) {
          // The delay falls between pieces and not before the first, so three pieces wait twice.
          if (!std::exchange(first_piece, false) && !pause(reply.piece_delay)) {
            going = false;
            break;
          }
          const std::string_view piece = std::string_view(reply.body).substr(offset, piece_size);
          open = send_all(fd, reply.framing == BodyFraming::chunked ? chunk_frame(piece) : std::string(piece));
        }
      } while (open && going && has_body && reply.endless && !reply.body.empty() && pause(std::chrono::milliseconds(0)));
      if (open && has_body && reply.framing == BodyFraming::chunked) send_all(fd, "0\r\n\r\n");
    }
  }
  ::shutdown(fd, SHUT_WR);
  // Erasing and closing under one lock keeps the destructor from shutting down a descriptor number
  // that has already been given to something else.
  std::lock_guard lock(m_mutex);
  m_open_connections.erase(fd);
  ::close(fd);
}

}  // namespace tovren::test
