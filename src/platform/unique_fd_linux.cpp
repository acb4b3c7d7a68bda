#include "platform/unique_fd.hpp"

#include <unistd.h>

#include <utility>

namespace tovren::platform {

UniqueFd::UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

int UniqueFd::release() noexcept { return std::exchange(m_fd, -1); }

void UniqueFd::reset(int fd) noexcept {
  if (fd == m_fd) return;
  const int held = std::exchange(m_fd, fd);
  // Linux releases the number even when close reports an error: it is never closed twice.
  if (held >= 0) ::close(held);
}

int UniqueFd::close() noexcept {
  const int held = release();
  return held < 0 ? 0 : ::close(held);
}

}  // namespace tovren::platform
