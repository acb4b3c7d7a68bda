#pragma once
// A raw TCP client for the loopback server's tests: sends bytes exactly as given and collects
// whatever comes back until the server closes the connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovren::local_server::test {

struct Received {
  std::string bytes;
  bool closed = false;  // the server ended the connection (FIN or reset) within the wait
};

class LoopbackClient {
 public:
  explicit LoopbackClient(std::uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~LoopbackClient() {
    if (m_fd >= 0) ::close(m_fd);
  }
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  bool connected() const { return m_fd >= 0; }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  void shutdown_sending() { ::shutdown(m_fd, SHUT_WR); }

  // True when the server has ended the connection by now (what it sent before is discarded).
  bool ended() {
    char buffer[4096];
    for (;;) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) return false;
      if (::recv(m_fd, buffer, sizeof buffer, 0) <= 0) return true;
    }
  }

  // Reads until the server closes or `limit` passes.
  Received receive(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    Received out;
    const auto until = std::chrono::steady_clock::now() + limit;
    char buffer[16384];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return out;
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return out;
      const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (got <= 0) {
        out.closed = true;
        return out;
      }
      out.bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }

 private:
  int m_fd = -1;
};

// One whole exchange: connect, send, collect the reply until the server closes.
inline Received round_trip(std::uint16_t port, std::string_view request,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  LoopbackClient client(port);
  if (!client.connected()) return {};
  client.send(request);
  return client.receive(limit);
}

}  // namespace tovren::local_server::test
