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

// The whole file, or the errno of the failure (ENOENT for a missing one). A file of more than
// `max_bytes` is not read whole: EFBIG, found from its size before reading for a regular file,
// after `max_bytes` + 1 bytes for anything else (a pipe, a device). A regular file is read
// into a buffer of its own size, so reading costs the file's size and no more.
std::expected<std::string, int> read_whole_file(const std::filesystem::path& path,
                                                std::size_t max_bytes = static_cast<std::size_t>(-1));

// Writes all of `bytes` to `fd`; the error is the system's message with its code.
std::expected<void, std::string> write_all(int fd, std::string_view bytes);

// On failure the target is left as it was and the text is the system's message with its code,
// e.g. "Is a directory (os error 21)". The temporary file is named `.<name>.<pid>.<n>.tmp`.
std::expected<void, std::string> write_file_durably(const std::filesystem::path& path, std::string_view bytes);

// Copies a regular file durably, streaming it, so a file of any size costs a small buffer. The
// error is the system's message with its code; a source that is not a regular file (a pipe, a
// device, which could stream for ever) is refused with "Not a regular file".
std::expected<void, std::string> copy_file_durably(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes the temporary files of durable writes in `folder` whose writer process is gone (a
// crash or a kill between the write and the rename leaves them). Files of this process and of
// living ones are kept, and so is anything not named like a temporary. Failures are ignored.
void remove_stale_temporaries(const std::filesystem::path& folder);

}  // namespace tovren::platform
