#include "engines/text_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "text/unicode_text.hpp"
#include "platform/os_error.hpp"

namespace tovren::engines {

std::expected<std::string, std::string> read_utf8_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(platform::os_error_text(errno));
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return std::unexpected(platform::os_error_text(error));
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!text::is_valid_utf8(text)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return text;
}

}  // namespace tovren::engines
