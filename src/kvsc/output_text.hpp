#pragma once
// What the client and its GUI give us is bytes: paths, standard output and standard error.
// The page gets UTF-8 text, with every invalid sequence shown as U+FFFD.

#include <filesystem>
#include <string>
#include <string_view>

namespace tovren::kvsc {

std::string decode_output(std::string_view bytes);

// Without leading and trailing Unicode White_Space (tab to carriage return, space, U+0085,
// U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view trim_white_space(std::string_view utf8);

std::string path_text(const std::filesystem::path& path);

}  // namespace tovren::kvsc
