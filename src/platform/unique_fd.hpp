#pragma once
// One owned file descriptor: closed exactly once, when its owner goes (or earlier, through
// `reset` or `close`); moving hands the descriptor over and leaves the source empty.

namespace tovren::platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
  UniqueFd(UniqueFd&& other) noexcept;
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  // The descriptor, or -1 when none is held. Ownership stays here.
  int get() const noexcept { return m_fd; }
  bool valid() const noexcept { return m_fd >= 0; }
  // Hands the descriptor to the caller, who must close it; -1 when none is held.
  int release() noexcept;
  // Closes the held descriptor (unless it is `fd` itself) and holds `fd` from now on.
  void reset(int fd = -1) noexcept;
  // Closes now and gives close's own result, since closing can report a deferred write error;
  // 0 when none was held.
  int close() noexcept;

 private:
  int m_fd = -1;
};

}  // namespace tovren::platform
