// Runs a tool to its end. Standard output and error are drained together and standard input is
// fed from the same poll loop, so neither side can block the other on a full pipe.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace

std::expected<CapturedRun, std::string> run_captured(ProcessSpec spec, std::optional<std::string_view> stdin_data) {
  spec.stdout_mode = Stdio::pipe;
  spec.stderr_mode = Stdio::pipe;
  if (stdin_data) spec.stdin_mode = Stdio::pipe;
  auto child = spawn(spec);
  if (!child) return std::unexpected(child.error());

  CapturedRun run;
  std::string_view unwritten = stdin_data.value_or(std::string_view{});
  if (child->stdin_fd() >= 0) {
    // Non-blocking, so a child that never reads cannot stop us from draining its output.
    ::fcntl(child->stdin_fd(), F_SETFL, ::fcntl(child->stdin_fd(), F_GETFL) | O_NONBLOCK);
    if (unwritten.empty()) child->close_stdin();
  }

  while (child->stdout_fd() >= 0 || child->stderr_fd() >= 0 || child->stdin_fd() >= 0) {
    pollfd entries[3];
    nfds_t count = 0;
    const auto watch = [&](int fd, short events) {
      if (fd >= 0) entries[count++] = pollfd{.fd = fd, .events = events, .revents = 0};
    };
    watch(child->stdout_fd(), POLLIN);
    watch(child->stderr_fd(), POLLIN);
    watch(child->stdin_fd(), POLLOUT);
    if (::poll(entries, count, -1) < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_os_error_text());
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
      }
    }
  }

  auto exit_code = child->wait();
  if (!exit_code) return std::unexpected(exit_code.error());
  run.exit_code = *exit_code;
  return run;
}

}  // namespace tovren::platform
