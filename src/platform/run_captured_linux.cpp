// Runs a tool to its end. Standard output and error are drained together and standard input is
// fed from the same poll loop, so neither side can block the other on a full pipe. With a time
// limit the loop also watches a pidfd of the child, so a child that closes its streams and then
// hangs is caught too.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/os_error.hpp"
#include "platform/process.hpp"

namespace tovren::platform {
namespace {

enum class ReadOutcome { more, finished };

ReadOutcome read_some(int fd, std::string& into) {
  char buffer[65536];
  const ssize_t count = ::read(fd, buffer, sizeof buffer);
  if (count > 0) {
    into.append(buffer, static_cast<std::size_t>(count));
    return ReadOutcome::more;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return ReadOutcome::more;
  return ReadOutcome::finished;
}

using Clock = std::chrono::steady_clock;

// The poll timeout until `deadline` (none: -1, no limit); 0 once it has passed.
int poll_timeout(const std::optional<Clock::time_point>& deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, INT_MAX));
}

std::string timed_out_text(std::chrono::milliseconds limit) {
  return "timed out after " + std::to_string(limit.count()) + " ms";
}

// The group first, so nothing the child started survives it; then the child itself, in case it
// left the group. Reaping it cannot block after that.
void kill_and_reap(Child& child) {
  ::kill(-child.pid(), SIGKILL);
  ::kill(child.pid(), SIGKILL);
  (void)child.wait();
}

}  // namespace

std::expected<CapturedRun, std::string> run_captured(ProcessSpec spec, std::optional<std::string_view> stdin_data,
                                                     std::optional<std::chrono::milliseconds> time_limit) {
  spec.stdout_mode = Stdio::pipe;
  spec.stderr_mode = Stdio::pipe;
  if (stdin_data) spec.stdin_mode = Stdio::pipe;
  if (time_limit) spec.new_process_group = true;
  const std::optional<Clock::time_point> deadline =
      time_limit ? std::optional(Clock::now() + *time_limit) : std::nullopt;
  auto child = spawn(spec);
  if (!child) return std::unexpected(child.error());

  // Readable once the child has ended; without a limit the loop ends with the streams and the
  // wait below may take as long as the child does.
  UniqueFd ended_fd;
  if (time_limit) {
    ended_fd = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, child->pid(), 0)));
    if (!ended_fd.valid()) {
      std::string error = last_os_error_text();
      kill_and_reap(*child);
      return std::unexpected(std::move(error));
    }
  }

  CapturedRun run;
  std::string_view unwritten = stdin_data.value_or(std::string_view{});
  if (child->stdin_fd() >= 0) {
    // Non-blocking, so a child that never reads cannot stop us from draining its output.
    ::fcntl(child->stdin_fd(), F_SETFL, ::fcntl(child->stdin_fd(), F_GETFL) | O_NONBLOCK);
    if (unwritten.empty()) child->close_stdin();
  }

  while (child->stdout_fd() >= 0 || child->stderr_fd() >= 0 || child->stdin_fd() >= 0 || ended_fd.valid()) {
    pollfd entries[4];
    nfds_t count = 0;
    const auto watch = [&](int fd, short events) {
      if (fd >= 0) entries[count++] = pollfd{.fd = fd, .events = events, .revents = 0};
    };
    watch(child->stdout_fd(), POLLIN);
    watch(child->stderr_fd(), POLLIN);
    watch(child->stdin_fd(), POLLOUT);
    watch(ended_fd.get(), POLLIN);
    const int timeout = poll_timeout(deadline);
    // Checked before polling too, or a child that never stops writing would never run out.
    const int ready = timeout == 0 ? 0 : ::poll(entries, count, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::string error = last_os_error_text();
      if (time_limit) kill_and_reap(*child);
      return std::unexpected(std::move(error));
    }
    if (ready == 0) {
      kill_and_reap(*child);
      return std::unexpected(timed_out_text(*time_limit));
    }
    for (nfds_t i = 0; i < count; ++i) {
      const pollfd& entry = entries[i];
      if (entry.revents == 0) continue;
      if (entry.fd == child->stdin_fd()) {
        const ssize_t written = ::write(entry.fd, unwritten.data(), unwritten.size());
        if (written > 0) unwritten.remove_prefix(static_cast<std::size_t>(written));
        // EPIPE (the child is gone or closed its input) ends the feeding, nothing more.
        const bool failed = written < 0 && errno != EINTR && errno != EAGAIN;
        if (unwritten.empty() || failed || (entry.revents & (POLLERR | POLLHUP)) != 0) child->close_stdin();
      } else if (entry.fd == child->stdout_fd()) {
        if (read_some(entry.fd, run.stdout_text) == ReadOutcome::finished) ::close(child->take_stdout());
      } else if (entry.fd == child->stderr_fd()) {
        if (read_some(entry.fd, run.stderr_text) == ReadOutcome::finished) ::close(child->take_stderr());
      } else if (entry.fd == ended_fd.get()) {
        ended_fd.reset();
      }
    }
  }

  auto exit_code = child->wait();
  if (!exit_code) return std::unexpected(exit_code.error());
  run.exit_code = *exit_code;
  return run;
}

}  // namespace tovren::platform
