#pragma once
// Secrets made on this machine: random bytes from the kernel, written as hexadecimal.

#include <cstddef>
#include <expected>
#include <string>

namespace tovren::platform {

// `bytes` random bytes as 2 × `bytes` lower-case hexadecimal digits, or why none could be had.
std::expected<std::string, std::string> random_hex(std::size_t bytes);

}  // namespace tovren::platform
