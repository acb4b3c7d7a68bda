#pragma once
// The archive reader's error texts, as the page shows them: "invalid Zip archive: …" for a
// malformed archive, "unsupported Zip archive: …" for what we refuse to read, and
// "i/o error: …" with the system's message when reading the file fails.

#include <zip.h>

#include <string>
#include <string_view>

namespace tovren::packages {

inline constexpr std::string_view encrypted_entry_text = "unsupported Zip archive: Password required to decrypt file";
inline constexpr std::string_view unsupported_method_text = "unsupported Zip archive: Compression method not supported";

std::string invalid_archive_text(std::string_view detail);

// The text for a libzip error.
std::string zip_error_text(zip_error_t* error);
std::string zip_error_text(int libzip_code);

}  // namespace tovren::packages
