#pragma once
// Files read and written whole. A read gives every byte or the errno that stopped it. A write
// to an open descriptor goes on past short writes and interruptions until every byte is out.
// A durable replacement leaves either the old or the new content after a crash or power cut,
// never a torn mix: the bytes go to a temporary file in the same folder, are flushed to disk,
// the temporary file is renamed over the target and the folder itself is flushed.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tovren::platform {

// The whole file, or the errno of the failure (ENOENT for a missing one).
std::expected<std::string, int> read_whole_file(const std::filesystem::path& path);

// Writes all of `bytes` to `fd`; the error is the system's message with its code.
std::expected<void, std::string> write_all(int fd, std::string_view bytes);

// On failure the target is left as it was and the text is the system's message with its code,
// e.g. "Is a directory (os error 21)".
std::expected<void, std::string> write_file_durably(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tovren::platform
