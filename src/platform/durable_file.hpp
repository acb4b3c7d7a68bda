#pragma once
// Replacing a file so that a crash or power cut leaves either the old or the new content, never
// a torn mix: the bytes go to a temporary file in the same folder, are flushed to disk, the
// temporary file is renamed over the target and the folder itself is flushed.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tovren::platform {

// On failure the target is left as it was and the text is the system's message with its code,
// e.g. "Is a directory (os error 21)".
std::expected<void, std::string> write_file_durably(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tovren::platform
