/*
 * Carries a one-word start signal over the child's standard output. confirm_start writes it in the
 * new build, and await_start reads the pipe in the old launcher until the word, the end of the
 * stream or the deadline.
 */
#include "updater/start_confirmation.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>


namespace tovren::updater {
namespace {

constexpr std::string_view started_word = "started\n";

// Whole seconds are written as such: 30000 ms gives "30 seconds", 1000 ms "1 second" and 1500 ms
// "1500 milliseconds".
std::string duration_text(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) {
    const auto seconds = limit.count() / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return std::to_string(limit.count()) + " milliseconds";
}

}  // namespace

void confirm_start() {
  const char* asked = std::getenv(std::string(confirm_start_variable).c_str());
  // An ordinary start has no such variable and keeps its standard output.
  if (asked == nullptr) return;
  ::unsetenv(std::string(confirm_start_variable).c_str());
  std::size_t written = 0;
  while (written < started_word.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, started_word.data() + written, started_word.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // Later output must not go to the pipe: once the old launcher is gone, a write there would raise
  // SIGPIPE.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
}

std::expected<void, std::string> await_start(platform::Child& child, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string heard;
  for (;;) {
    // Recomputed on each turn, so interruptions and unrelated output cannot extend the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wanted{child.stdout_fd(), POLLIN, 0};
    const int ready = ::poll(&wanted, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[64];
    const ssize_t got = ::read(child.stdout_fd(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 means that no writer holds the pipe any more, so the exit code is collected for
    // the message.
    if (got <= 0) {
      auto code = child.wait();
      if (!code) return std::unexpected("it could not be watched: " + code.error());
      return std::unexpected("it ended with exit code " + std::to_string(*code));
    }
    heard.append(buffer, static_cast<std::size_t>(got));
    // The search covers the collected text because the word may arrive split, as "star" and then
    // "ted\n".
    if (heard.find(started_word) != std::string::npos) return {};
    // Anything else is not the word; a build that keeps talking is not heard for ever.
    if (heard.size() > 4096) heard.erase(0, heard.size() - started_word.size());
  }
  ::kill(child.pid(), SIGKILL);
  (void)child.wait();
  return std::unexpected("it did not say within " + duration_text(limit) + " that it started, so it was stopped");
}

}  // namespace tovren::updater
