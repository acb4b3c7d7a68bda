/*
 * Splits the bytes of a descriptor into lines, reading another block only when the buffer holds no
 * complete line, and keeps the unread rest between calls.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/process.hpp"

namespace tovren::platform {
namespace {
constexpr std::size_t read_size = 8192;
}

LineReader::LineReader(int fd) : m_fd(fd) {}

std::optional<std::string> LineReader::next_line() {
  std::size_t searched = m_start;
  while (true) {
    const auto newline = m_buffer.find('\n', searched);
    if (newline != std::string::npos) {
      std::size_t end = newline;
      // For "ab\r\n" with m_start 0, newline is 3 and end drops to 2, giving "ab". The bound keeps
      // an empty line from looking before its own start.
      if (end > m_start && m_buffer[end - 1] == '\r') --end;
      std::string line = m_buffer.substr(m_start, end - m_start);
      m_start = newline + 1;
      return line;
    }
    if (m_eof) {
      if (m_start >= m_buffer.size()) return std::nullopt;
      std::string line = m_buffer.substr(m_start);
      m_buffer.clear();
      m_start = 0;
      return line;
    }
    // Drop what was handed out before reading more, so a long stream never piles up.
    m_buffer.erase(0, m_start);
    m_start = 0;
    // The bytes kept hold no LF, so the next search can begin at the new data.
    searched = m_buffer.size();
    m_buffer.resize(searched + read_size);
    ssize_t count;
    do {
      count = ::read(m_fd, m_buffer.data() + searched, read_size);
    } while (count < 0 && errno == EINTR);
    m_buffer.resize(searched + (count > 0 ? static_cast<std::size_t>(count) : 0));
    if (count <= 0) m_eof = true;
  }
}

}  // namespace tovren::platform
