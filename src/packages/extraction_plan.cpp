#include "packages/extraction_plan.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "packages/entry_name.hpp"
#include "packages/package_limits.hpp"
#include "packages/zip_directory.hpp"
#include "packages/zip_errors.hpp"
#include "platform/zip_library.hpp"

namespace tovren::packages {

namespace fs = std::filesystem;

namespace {

struct EntryAttributes {
  ExecuteBits execute = ExecuteBits::no;
  std::optional<std::string_view> unsupported_kind;
};

EntryAttributes attributes_of(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (platform::loaded_zip_library().file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return {};
  if (system != ZIP_OPSYS_UNIX) return {};
  const mode_t mode = attributes >> 16;
  EntryAttributes out;
  out.unsupported_kind = unsupported_kind(mode);
  out.execute = S_ISREG(mode) && (mode & 0111) != 0 ? ExecuteBits::yes : ExecuteBits::no;
  return out;
}

// Of two entries for one file only the last one's content would remain; unpacking the earlier
// one as well would let two threads race for the same path. The last one takes the place of
// the first.
void keep_last_of_each_file(Plan& plan) {
  std::vector<std::uint32_t> files;
  for (std::uint32_t i = 0; i < plan.items.size(); ++i) {
    if (!plan.items[i].is_folder) files.push_back(i);
  }
  std::stable_sort(files.begin(), files.end(), [&](std::uint32_t a, std::uint32_t b) {
    return plan.path_of(plan.items[a]) < plan.path_of(plan.items[b]);
  });
  std::vector<bool> dropped(plan.items.size(), false);
  for (std::size_t run = 0; run < files.size();) {
    std::size_t end = run + 1;
    while (end < files.size() && plan.path_of(plan.items[files[end]]) == plan.path_of(plan.items[files[run]])) ++end;
    if (end - run > 1) {
      plan.items[files[run]] = plan.items[files[end - 1]];
      for (std::size_t i = run + 1; i < end; ++i) dropped[files[i]] = true;
    }
    run = end;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < plan.items.size(); ++i) {
    if (!dropped[i]) plan.items[kept++] = plan.items[i];
  }
  plan.items.resize(kept);
  plan.items.shrink_to_fit();
  plan.files = static_cast<std::size_t>(std::count_if(plan.items.begin(), plan.items.end(),
                                                      [](const WorkItem& item) { return !item.is_folder; }));
}

}  // namespace

Plan plan_extraction(zip_t* archive, int archive_fd, const fs::path& target_dir, const fs::path& archive_path) {
  Plan plan;
  plan.target_dir = target_dir;
  const zip_int64_t count = platform::loaded_zip_library().get_num_entries(archive, 0);
  const std::string archive_file_name = archive_path.filename().string();

  // The zip library does not say where an entry's data lies; without our own reading of the
  // directory no entry could be checked for shared data, so such an archive is not unpacked.
  const auto directory = read_zip_directory(archive_fd);
  if (!directory || directory->size() != static_cast<std::size_t>(count)) {
    plan.refusal = zip_error_text(ZIP_ER_INCONS);
    return plan;
  }

  struct stat archive_info {};
  ::fstat(archive_fd, &archive_info);

  plan.items.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const DirectoryEntry& stored = (*directory)[index];
    zip_stat_t stat;
    platform::loaded_zip_library().stat_init(&stat);
    if (platform::loaded_zip_library().stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
      plan.final_error = zip_error_text(platform::loaded_zip_library().get_error(archive));
      break;
    }
    // The directory already tells that such an entry cannot be read: refused before anything
    // is written, so an update over an earlier build cannot stop halfway for this.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
      plan.refusal = std::string(encrypted_entry_text);
      return plan;
    }
    if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE) {
      plan.refusal = std::string(unsupported_method_text);
      return plan;
    }
    if (stat.size != stored.size || stat.comp_size != stored.compressed_size) {
      plan.refusal = zip_error_text(ZIP_ER_INCONS);
      return plan;
    }
    // The zip library shows a NUL inside a name as a space.
    if (stored.name_has_nul) continue;

    const std::string_view name = stat.name;
    auto enclosed = enclose_entry_name(name);
    if (!enclosed) continue;
    const auto attributes = attributes_of(archive, index);
    if (attributes.unsupported_kind) {
      plan.refusal = unsupported_entry_text(name, *attributes.unsupported_kind);
      return plan;
    }

    WorkItem item;
    item.is_folder = enclosed->is_folder;
    std::string path;
    for (const auto& component : enclosed->components) {
      if (!path.empty()) path += '/';
      path += component;
    }
    if (!item.is_folder) {
      // A name with no components left names the target folder itself, not a file.
      if (enclosed->components.empty()) continue;
      if (enclosed->components.back() == archive_file_name &&
          is_same_file(target_dir / path, archive_info.st_dev, archive_info.st_ino)) {
        continue;
      }
      auto data_offset = data_offset_of(archive_fd, stored.local_header_offset);
      if (!data_offset) {
        plan.final_error = zip_error_text(ZIP_ER_INCONS);
        break;
      }
      item.execute = attributes.execute;
      item.data = EntryData{*data_offset, stat.size, stat.comp_size, stat.crc, stat.comp_method};
      item.local_header_offset = stored.local_header_offset;
    }
    item.path_begin = static_cast<std::uint32_t>(plan.paths.size());
    item.path_length = static_cast<std::uint32_t>(path.size());
    plan.paths += path;
    plan.items.push_back(item);
  }
  plan.paths.shrink_to_fit();
  keep_last_of_each_file(plan);
  return plan;
}

namespace {

// Files whose stored data overlap would unpack one stream many times over.
std::optional<std::string> check_data_apart(const Plan& plan) {
  std::vector<DataRange> ranges;
  std::vector<std::size_t> items;
  for (std::size_t i = 0; i < plan.items.size(); ++i) {
    const WorkItem& item = plan.items[i];
    if (item.is_folder) continue;
    ranges.push_back({item.local_header_offset, item.data.offset + item.data.compressed_size});
    items.push_back(i);
  }
  auto overlap = find_overlap(ranges);
  if (!overlap) return std::nullopt;
  return overlapping_entries_text(plan.path_of(plan.items[items[overlap->first]]),
                                  plan.path_of(plan.items[items[overlap->second]]));
}

// What the files take on disk, less what the files they replace give back.
std::optional<std::string> check_free_space(const Plan& plan, const FreeSpaceReader& free_space) {
  if (!free_space) return std::nullopt;
  std::uint64_t needed = 0;
  for (const WorkItem& item : plan.items) {
    if (!item.is_folder) needed += space_on_disk(item.data.size);
  }
  if (needed == 0) return std::nullopt;
  // A file the user cannot be told about cannot be refused either: the writes then fail on
  // their own if the disk fills.
  const auto available = free_space(plan.target_dir);
  if (!available) return std::nullopt;
  const std::uint64_t room = *available > free_space_margin ? *available - free_space_margin : 0;
  if (needed <= room) return std::nullopt;

  // Only a reinstall over an earlier build can still fit; the files it replaces are looked at
  // only now.
  std::uint64_t replacing_needed = 0;
  for (const WorkItem& item : plan.items) {
    if (item.is_folder) continue;
    std::uint64_t freed = 0;
    struct stat existing {};
    const fs::path output = plan.output_of(item);
    if (::lstat(output.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
      freed = static_cast<std::uint64_t>(existing.st_blocks) * 512;
    }
    const std::uint64_t taken = space_on_disk(item.data.size);
    replacing_needed += taken > freed ? taken - freed : 0;
  }
  if (replacing_needed <= room) return std::nullopt;
  return not_enough_space_text(replacing_needed, *available, plan.target_dir.string());
}

}  // namespace

std::optional<std::string> refusal_of(const Plan& plan, const FreeSpaceReader& free_space) {
  if (plan.refusal) return plan.refusal;
  if (auto refused = check_data_apart(plan)) return refused;
  return check_free_space(plan, free_space);
}

}  // namespace tovren::packages
