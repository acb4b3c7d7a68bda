/*
 * Answers questions about processes by id and about the launcher itself through Linux system
 * calls, and sets the launcher's handling of SIGPIPE.
 */
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>

#include "platform/os_error.hpp"
#include "platform/process.hpp"

namespace tovren::platform {

bool wait_for_process_exit(std::uint32_t pid, std::chrono::milliseconds limit) {
  if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) return false;
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (fd < 0) return false;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  while (true) {
    // Recomputed on each pass, so an interrupting signal does not restart the full limit. Rounding
    // up turns a remaining 0.4 ms into 1 rather than a zero timeout.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd entry{.fd = fd, .events = POLLIN, .revents = 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(left.count(), INT_MAX))));
    if (ready >= 0 || errno != EINTR) break;
  }
  ::close(fd);
  return true;
}

std::expected<std::filesystem::path, std::string> current_executable_path() {
  std::string buffer(256, '\0');
  while (true) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::unexpected(last_os_error_text());
    // readlink cuts a long path silently, so a result that fills the buffer may be incomplete: 256
    // bytes out of 256 leads to another try with 512.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

bool process_exists(std::uint32_t pid) {
  // kill takes 0 as the caller's own process group and negative values as other groups. An id
  // above INT_MAX would turn negative in the cast.
  if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) return false;
  // EPERM: it exists but belongs to someone else.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void ignore_sigpipe() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace tovren::platform
