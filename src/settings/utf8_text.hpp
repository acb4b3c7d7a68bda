#pragma once
// Text from the operating system (environment values, paths) is bytes; the records hold UTF-8.

#include <string>
#include <string_view>

namespace tovren::settings {

bool is_valid_utf8(std::string_view bytes);

// Each byte sequence that is not valid UTF-8 becomes U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace tovren::settings
