#pragma once
// A loopback server on a port of the test's choosing (a free one by default) with a short
// connection deadline, stopped again when the test ends.

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "local_server/server_runtime.hpp"
#include "support/recording_app.hpp"

namespace tovren::local_server::test {

class RunningServer {
 public:
  explicit RunningServer(std::shared_ptr<testing::RecordingApp> app, LocalServerState state,
                         std::chrono::milliseconds deadline = std::chrono::seconds(2), std::uint16_t port = 0)
      : RunningServer(std::move(app), std::move(state), ServerOptions{.port = port, .connection_timeout = deadline}) {}
  RunningServer(std::shared_ptr<testing::RecordingApp> app, LocalServerState state, ServerOptions options)
      : m_runtime(std::move(app), std::move(state), options), m_thread([this] { m_runtime.run(); }) {
    m_port = m_runtime.wait_until_listening(std::chrono::seconds(10));
  }
  ~RunningServer() {
    m_runtime.stop();
    m_thread.join();
  }
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  // None when the bind failed.
  std::optional<std::uint16_t> port() const { return m_port; }

 private:
  LocalServerRuntime m_runtime;
  std::thread m_thread;
  std::optional<std::uint16_t> m_port;
};

}  // namespace tovren::local_server::test
