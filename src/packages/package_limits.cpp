#include "packages/package_limits.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

namespace tovren::packages {

std::uint64_t space_on_disk(std::uint64_t size) {
  const std::uint64_t blocks = size / allocation_unit + (size % allocation_unit != 0 ? 1 : 0);
  return blocks * allocation_unit;
}

std::optional<std::pair<std::size_t, std::size_t>> find_overlap(const std::vector<DataRange>& ranges) {
  std::vector<std::size_t> order(ranges.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return ranges[a].begin != ranges[b].begin ? ranges[a].begin < ranges[b].begin : a < b;
  });
  // Sorted by start, a range overlaps an earlier one exactly when it starts before the
  // furthest end seen so far.
  std::size_t furthest = 0;
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (ranges[order[i - 1]].end > ranges[order[furthest]].end) furthest = i - 1;
    if (ranges[order[i]].begin < ranges[order[furthest]].end) {
      return std::pair{std::min(order[furthest], order[i]), std::max(order[furthest], order[i])};
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> unsupported_kind(std::uint32_t unix_mode) {
  switch (unix_mode & S_IFMT) {
    case S_IFLNK:
      return "a symbolic link";
    case S_IFCHR:
    case S_IFBLK:
      return "a device file";
    case S_IFIFO:
      return "a named pipe";
    case S_IFSOCK:
      return "a socket";
    default:
      return std::nullopt;
  }
}

std::string overlapping_entries_text(std::string_view first, std::string_view second) {
  return fmt::format(
      "Refused to unpack the package: its entries '{}' and '{}' share the same data in the archive, the way a zip "
      "bomb multiplies one stream.",
      first, second);
}

std::string unsupported_entry_text(std::string_view name, std::string_view kind) {
  return fmt::format("Refused to unpack the package: its entry '{}' is {}; packages may hold only files and folders.",
                     name, kind);
}

std::string not_enough_space_text(std::uint64_t needed, std::uint64_t available, std::string_view folder) {
  return fmt::format(
      "Not enough disk space to unpack the package: it needs {} in '{}', where {} is free and {} must stay free.",
      readable_size(needed), folder, readable_size(available), readable_size(free_space_margin));
}

std::string readable_size(std::uint64_t bytes) {
  constexpr double mib = 1024.0 * 1024.0;
  if (bytes >= (1ull << 30)) return fmt::format("{:.1f} GiB", static_cast<double>(bytes) / (mib * 1024.0));
  if (bytes >= (1ull << 20)) return fmt::format("{:.1f} MiB", static_cast<double>(bytes) / mib);
  return fmt::format("{} KiB", (bytes + 1023) / 1024);
}

}  // namespace tovren::packages
