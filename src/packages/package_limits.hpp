#pragma once
// What a package must satisfy before anything of it is written, and the words of each refusal:
// its entries hold data of their own (a zip bomb makes many entries read one stream), they are
// plain files and folders, and what they unpack to fits on the install folder's file system
// with room to spare.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovren::packages {

// Kept free on the install folder's file system after an install, for the game's saves, logs
// and the rest of the system.
inline constexpr std::uint64_t free_space_margin = 64u << 20;
// What one file takes at least on disk: sizes are counted in whole blocks of this size.
inline constexpr std::uint64_t allocation_unit = 4096;

std::uint64_t space_on_disk(std::uint64_t size);

// Where an entry's local header and stored data lie in the archive: [begin, end).
struct DataRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// Two entries, by their positions in `ranges`, whose ranges overlap; none when all lie apart.
std::optional<std::pair<std::size_t, std::size_t>> find_overlap(const std::vector<DataRange>& ranges);

// An entry that is neither a file nor a folder, by its Unix mode: "a symbolic link", "a device
// file", "a named pipe", "a socket"; none for files and folders.
std::optional<std::string_view> unsupported_kind(std::uint32_t unix_mode);

std::string overlapping_entries_text(std::string_view first, std::string_view second);
std::string unsupported_entry_text(std::string_view name, std::string_view kind);
std::string not_enough_space_text(std::uint64_t needed, std::uint64_t available, std::string_view folder);

// 512 KiB, 3.4 MiB, 12.0 GiB.
std::string readable_size(std::uint64_t bytes);

}  // namespace tovren::packages
