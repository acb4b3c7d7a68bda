/*
 * Starts the server through its public entry point on the fixed port and judges it from outside:
 * by its first log record, by a profile reply over a real connection, and by the name of its
 * thread. The state is changed after the start, so the reply also shows that the server reads live
 * cells.
 */
#include "local_server/server.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "local_server/loopback_client.hpp"
#include "platform/log.hpp"
#include "support/recording_app.hpp"

namespace tovren::local_server {
namespace {

using namespace std::chrono_literals;

// Each directory under /proc/self/task is one thread of this process, and its comm file holds the
// thread's name; getline drops the newline before the comparison.
bool has_thread_named(std::string_view name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    std::getline(comm, line);
    if (line == name) return true;
  }
  return false;
}

TEST(StartLocalServer, ServesTheSharedStateOnPort27088FromItsOwnThread) {
  std::mutex mutex;
  std::vector<std::string> records;
  log::set_sink([&](const log::Record& r) {
    std::lock_guard lock(mutex);
    records.push_back(r.message);
  });
  auto app = std::make_shared<testing::RecordingApp>();
  LocalServerState state = new_local_server_state();
  start_local_server(app, state);

  std::string outcome;
  // Polls for up to about 5 s (500 times 10 ms). If nothing is logged, outcome stays empty and the
  // ASSERT below fails.
  for (int attempt = 0; attempt < 500 && outcome.empty(); ++attempt) {
    std::this_thread::sleep_for(10ms);
    std::lock_guard lock(mutex);
    if (!records.empty()) outcome = records.front();
  }
  // The sink refers to this test's local mutex and list, so it is removed before they go out of
  // scope.
  log::set_sink({});
  if (outcome.starts_with("Could not bind")) GTEST_SKIP() << "another program holds the port: " << outcome;
  ASSERT_EQ(outcome, "TovrenLauncher local game IPC server listening on http://127.0.0.1:27088");

  // The page's later writes reach the running server through the shared cells.
  state.user_profile.replace(LocalUserProfile{"u7", std::nullopt, "p@example.test"});
  const std::string body = R"({"userId":"u7","displayName":null,"email":"p@example.test"})";
  EXPECT_EQ(test::round_trip(LOCAL_SERVER_PORT, "GET /api/profile HTTP/1.1\r\nHost: 127.0.0.1:27088\r\n\r\n").bytes,
            "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  // Linux keeps the first 15 bytes of "tovren-local-server".
  EXPECT_TRUE(has_thread_named("tovren-local-se"));
}

}  // namespace
}  // namespace tovren::local_server
