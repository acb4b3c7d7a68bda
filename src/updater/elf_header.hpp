#pragma once
// Whether a downloaded update can run where this launcher runs: its ELF header must carry the
// same class (32 or 64 bit), byte order and machine as the running program's, and everything
// its headers point at must lie inside the file. A file for another architecture, or a part of
// a program, would be swapped in and fail to start.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tovren::updater {

// The first bytes of an ELF file that hold its identification, type and machine.
inline constexpr std::size_t elf_header_prefix_size = 20;

// Checks the first bytes of the download against the first bytes of the running program
// (either may be longer than `elf_header_prefix_size`). Errors:
//   "Downloaded update file is not a valid Linux executable (missing ELF header)."
//   "Downloaded update file is not a valid Linux executable (truncated ELF header)."
//   "Downloaded update is for another kind of machine (ELF class/byte order/machine differs
//    from this launcher's)." naming only the fields that differ
//   "This launcher's own program is not an ELF file, so the update cannot be checked."
std::expected<void, std::string> check_update_header(std::string_view downloaded, std::string_view running);

// Whether the ELF file open as `fd` lies whole inside itself: its header, its program and
// section header tables, every segment's and every section's bytes (a file cut short, as by a
// download that ended early under an exact Content-Length, fails here). Errors:
//   "Downloaded update file is not a valid Linux executable (truncated ELF header)."
//   "Downloaded update file is not a valid Linux executable (it is not a program)."
//   "Downloaded update file is not a valid Linux executable (its <part> lie outside the file)."
//   with <part> one of "program headers", "segments", "section headers", "sections"
//   "Downloaded update file cannot be read: <system message>"
std::expected<void, std::string> check_elf_layout(int fd);

// The first `elf_header_prefix_size` bytes of a file (fewer when it is shorter); the error
// names the file and the system's message.
std::expected<std::string, std::string> read_header_prefix(const std::filesystem::path& path);

}  // namespace tovren::updater
