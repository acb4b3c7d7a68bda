#include "context/brotli_store.hpp"

#include <algorithm>
#include <cstdint>

namespace tovren::context {

// Window bits 16, then per block ISLAST=0, MNIBBLES=4, MLEN-1, ISUNCOMPRESSED=1, padding to a
// byte and the bytes themselves; then an empty last meta-block (RFC 7932, section 9.2).
std::string uncompressed_brotli_stream(std::string_view data) {
  std::string out;
  std::uint64_t bits = 0;
  int count = 0;
  auto put = [&](std::uint64_t value, int width) {
    bits |= value << count;
    count += width;
    while (count >= 8) {
      out.push_back(static_cast<char>(bits & 0xff));
      bits >>= 8;
      count -= 8;
    }
  };
  auto pad = [&] {
    if (count > 0) put(0, 8 - count);
  };
  put(0, 1);
  constexpr std::size_t kBlock = 1 << 16;
  for (std::size_t offset = 0; offset < data.size(); offset += kBlock) {
    const std::size_t length = std::min(kBlock, data.size() - offset);
    put(0, 1);
    put(0, 2);
    put(length - 1, 16);
    put(1, 1);
    pad();
    out.append(data.substr(offset, length));
  }
  put(1, 1);
  put(1, 1);
  pad();
  return out;
}

}  // namespace tovren::context
