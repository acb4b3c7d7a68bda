#pragma once
// Reading a small file whole as UTF-8 text, with the system's words for what went wrong.

#include <expected>
#include <filesystem>
#include <string>

namespace tovren::engines {

// The file's text; "Is a directory (os error 21)" and the like when it cannot be read, and
// "stream did not contain valid UTF-8" when it is not UTF-8.
std::expected<std::string, std::string> read_utf8_file(const std::filesystem::path& path);

}  // namespace tovren::engines
