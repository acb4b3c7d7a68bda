#pragma once
// Text handling of the loopback server's request heads and relayed bodies: lossy UTF-8
// decoding and the Unicode White_Space rules used to split and trim head fields.

#include <string>
#include <string_view>
#include <vector>

namespace tovren::local_server {

// Valid UTF-8 in which every invalid sequence (each maximal ill-formed subpart) of `bytes` is
// replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// True for the code points with the Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

// `text` (valid UTF-8) without White_Space at either end.
std::string_view trim_white_space(std::string_view text);

// The pieces of `text` (valid UTF-8) between runs of White_Space, at most `limit` of them.
std::vector<std::string_view> split_white_space(std::string_view text, std::size_t limit);

}  // namespace tovren::local_server
