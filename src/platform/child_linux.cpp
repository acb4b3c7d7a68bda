#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/os_error.hpp"
#include "platform/process.hpp"

namespace tovren::platform {
namespace {

// Reaps exactly this child: waiting on any child would steal other waiters' exit codes.
std::expected<ExitCode, std::string> reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(last_os_error_text());
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

Child::Child(Child&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)),
      m_stdin(std::move(other.m_stdin)),
      m_stdout(std::move(other.m_stdout)),
      m_stderr(std::move(other.m_stderr)),
      m_reaped(std::exchange(other.m_reaped, true)),
      m_exit_code(other.m_exit_code) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    release();
    m_pid = std::exchange(other.m_pid, -1);
    m_stdin = std::move(other.m_stdin);
    m_stdout = std::move(other.m_stdout);
    m_stderr = std::move(other.m_stderr);
    m_reaped = std::exchange(other.m_reaped, true);
    m_exit_code = other.m_exit_code;
  }
  return *this;
}

Child::~Child() { release(); }

void Child::release() {
  close_pipes();
  if (!m_reaped && m_pid > 0) {
    try {
      std::thread([pid = m_pid] { (void)reap(pid); }).detach();
    } catch (const std::system_error&) {
      // Without a thread the child stays a zombie until the launcher ends; blocking here
      // instead could hang the caller for as long as the child runs.
    }
  }
  m_pid = -1;
  m_reaped = true;
}

void Child::close_pipes() {
  m_stdin.reset();
  m_stdout.reset();
  m_stderr.reset();
}

void Child::close_stdin() { m_stdin.reset(); }

int Child::take_stdout() { return m_stdout.release(); }

int Child::take_stderr() { return m_stderr.release(); }

std::expected<ExitCode, std::string> Child::wait() {
  if (m_pid <= 0) return std::unexpected(os_error_text(ECHILD));
  close_stdin();
  if (m_reaped) return m_exit_code;
  auto outcome = reap(m_pid);
  if (outcome) {
    m_reaped = true;
    m_exit_code = *outcome;
  }
  return outcome;
}

}  // namespace tovren::platform
