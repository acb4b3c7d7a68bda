#pragma once
// Whether a downloaded update can run where this launcher runs: its ELF header must carry the
// same class (32 or 64 bit), byte order and machine as the running program's. A file for
// another architecture would be swapped in and fail to start on the next launch.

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

// The first `elf_header_prefix_size` bytes of a file (fewer when it is shorter); the error
// names the file and the system's message.
std::expected<std::string, std::string> read_header_prefix(const std::filesystem::path& path);

}  // namespace tovren::updater
