#pragma once
// Planning an unpack: what the archive's central directory says goes where below the target
// folder, which entries are skipped (names that would land outside it, the download itself,
// all but the last entry for one file), and whether the package is refused as a whole before
// anything is written.

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/entry_decoder.hpp"
#include "packages/extract_archive.hpp"
#include "packages/output_file.hpp"

namespace tovren::packages {

// One entry to unpack. Its path below the target folder lives in the plan's shared text, so
// a package of a hundred thousand files costs a few megabytes to plan, not a path object each.
struct WorkItem {
  std::uint32_t path_begin = 0;
  std::uint32_t path_length = 0;
  bool is_folder = false;
  ExecuteBits execute = ExecuteBits::no;
  EntryData data;
  std::uint64_t local_header_offset = 0;
};

// What the central directory says should be done, in its order, up to the first entry that
// cannot be read at all; that entry's error comes after everything before it is unpacked. A
// refusal of the whole package (`refusal`) comes before anything is written.
struct Plan {
  std::filesystem::path target_dir;
  std::string paths;  // every item's path, '/'-separated, back to back
  std::vector<WorkItem> items;
  std::optional<std::string> final_error;
  std::optional<std::string> refusal;
  std::size_t files = 0;

  std::string_view path_of(const WorkItem& item) const { return {paths.data() + item.path_begin, item.path_length}; }
  std::filesystem::path output_of(const WorkItem& item) const { return target_dir / path_of(item); }
};

// Reads the plan from the opened archive; `archive_fd` is the same file, for what the zip library
// does not tell (where each entry's data lies).
Plan plan_extraction(zip_t* archive, int archive_fd, const std::filesystem::path& target_dir,
                     const std::filesystem::path& archive_path);

// Why the package is not unpacked at all, or none: the plan's own refusal, entries that share
// their data, or files that do not fit on the target's file system.
std::optional<std::string> refusal_of(const Plan& plan, const FreeSpaceReader& free_space);

}  // namespace tovren::packages
