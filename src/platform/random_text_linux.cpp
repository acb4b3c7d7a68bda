/*
 * Fills a buffer from the kernel's random source and spells it out in hexadecimal.
 */
#include <sys/random.h>

#include <cerrno>
#include <vector>

#include "platform/os_error.hpp"
#include "platform/random_text.hpp"

namespace tovren::platform {

std::expected<std::string, std::string> random_hex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  std::size_t filled = 0;
  while (filled < bytes) {
    const ssize_t got = ::getrandom(raw.data() + filled, bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error_text(errno));
    }
    // getrandom may deliver fewer bytes than asked for, so the next pass continues behind those
    // already filled.
    filled += static_cast<std::size_t>(got);
  }
  constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (const unsigned char byte : raw) {
    // The high half comes first: 0x3A becomes "3a".
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0F]);
  }
  return out;
}

}  // namespace tovren::platform
