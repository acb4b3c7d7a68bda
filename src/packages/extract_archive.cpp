#include "packages/extract_archive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "packages/entry_decoder.hpp"
#include "packages/entry_name.hpp"
#include "packages/output_file.hpp"
#include "packages/package_limits.hpp"
#include "packages/zip_directory.hpp"
#include "packages/zip_errors.hpp"
#include "platform/memory_release.hpp"
#include "platform/os_error.hpp"
#include "platform/unique_fd.hpp"
#include "platform/zip_library.hpp"

namespace tovren::packages {
namespace {

namespace fs = std::filesystem;

constexpr int create_attempts = 5;
constexpr auto create_retry_pause = std::chrono::milliseconds(250);
constexpr unsigned max_threads = 4;
// Below this many files per thread, starting threads costs more than it brings.
constexpr std::size_t files_per_thread = 8;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { platform::loaded_zip_library().discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

std::expected<Archive, std::string> open_archive(const std::string& path) {
  auto zip = platform::zip_library();
  if (!zip) return std::unexpected(zip.error());
  int error = 0;
  zip_t* archive = (*zip)->open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return std::unexpected(zip_error_text(error));
  return Archive(archive);
}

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
  fs::path target_dir;
  std::string paths;  // every item's path, '/'-separated, back to back
  std::vector<WorkItem> items;
  std::optional<std::string> final_error;
  std::optional<std::string> refusal;
  std::size_t files = 0;

  std::string_view path_of(const WorkItem& item) const { return {paths.data() + item.path_begin, item.path_length}; }
  fs::path output_of(const WorkItem& item) const { return target_dir / path_of(item); }
};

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
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
      plan.final_error = std::string(encrypted_entry_text);
      break;
    }
    if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE) {
      plan.final_error = std::string(unsupported_method_text);
      break;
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

std::string failed_to_write_text(const fs::path& output, const std::string& error) {
  return "Failed to write '" + output.string() + "': " + error +
         ". If the game was running, please check your system monitor.";
}

std::expected<OutputFile, std::string> create_output_file(const fs::path& output, ExecuteBits execute,
                                                          std::size_t item_number) {
  bool parent_created = false;
  int attempt = 0;
  for (;;) {
    auto file = OutputFile::create(output, execute, item_number);
    if (file) return std::move(*file);
    const int error = file.error();
    if ((error == ENOENT || error == ENOTDIR) && !parent_created) {
      std::error_code ec;
      fs::create_directories(output.parent_path(), ec);
      if (ec) return std::unexpected(platform::os_error_text(ec));
      parent_created = true;
      continue;
    }
    if (++attempt >= create_attempts) {
      return std::unexpected(failed_to_write_text(output, platform::os_error_text(error)));
    }
    std::this_thread::sleep_for(create_retry_pause);
  }
}

// Threads unpack items in any order, but the items take effect in archive order: a file is
// renamed into place, and a folder created, only once every item before it has. A failure
// therefore leaves exactly the entries before it unpacked (and at most some empty folders
// that later files needed), however the threads raced.
class Extraction {
 public:
  Extraction(const Plan& plan, int archive_fd) : m_plan(plan), m_archive_fd(archive_fd) {}

  std::optional<std::string> run() {
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted =
        std::clamp<std::size_t>(m_plan.files / files_per_thread, 1, std::min(max_threads, hardware));
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < wanted; ++i) {
      try {
        helpers.emplace_back(&Extraction::work, this);
      } catch (const std::system_error&) {
        break;
      }
    }
    work();
    for (auto& helper : helpers) helper.join();
    // Files unpacked after the failure are deleted with their outcomes.
    m_waiting.clear();
    return std::move(m_failure);
  }

 private:
  // An unpacked item: a file still under its temporary name (none for a folder), or the error.
  struct Outcome {
    std::optional<OutputFile> file;
    std::optional<std::string> error;
  };

  void work() {
    std::optional<EntryDecoder> decoder;
    for (;;) {
      const std::size_t item = m_next.fetch_add(1);
      if (item >= m_plan.items.size() || item > m_failed_item.load()) return;
      Outcome outcome;
      try {
        if (!decoder) decoder.emplace();
        auto unpacked = unpack(*decoder, item);
        if (!unpacked) {
          outcome.error = std::move(unpacked.error());
        } else if (*unpacked) {
          outcome.file.emplace(std::move(**unpacked));
        }
      } catch (const std::exception& e) {
        // Helper threads have no caller to hand an exception to; running out of memory is
        // reported like any other failure of this entry.
        outcome.error = std::string("i/o error: ") + e.what();
      }
      // No later item needs unpacking once this one has failed.
      if (outcome.error) stop_after(item);
      complete(item, std::move(outcome));
    }
  }

  std::expected<std::optional<OutputFile>, std::string> unpack(EntryDecoder& decoder, std::size_t item_number) {
    const WorkItem& item = m_plan.items[item_number];
    if (item.is_folder) return std::nullopt;
    const fs::path output = m_plan.output_of(item);
    auto file = create_output_file(output, item.execute, item_number);
    if (!file) return std::unexpected(std::move(file.error()));
    if (auto decoded = decoder.decode(m_archive_fd, item.data, *file); !decoded) {
      return std::unexpected(std::move(decoded.error()));
    }
    if (auto finished = file->finish(); !finished) return std::unexpected(failed_to_write_text(output, finished.error()));
    return std::optional<OutputFile>(std::move(*file));
  }

  // Stores the item's outcome, then lets every item whose turn has come take effect. Only
  // outcomes that wait for an earlier item are kept, so memory follows the threads' lead over
  // each other, not the size of the package.
  void complete(std::size_t item_number, Outcome outcome) {
    std::lock_guard lock(m_commit_mutex);
    if (item_number != m_next_commit) {
      m_waiting.emplace(item_number, std::move(outcome));
      return;
    }
    std::optional<Outcome> current(std::move(outcome));
    while (!m_failure) {
      if (auto committed = commit(m_plan.items[m_next_commit], *current); !committed) {
        m_failure = std::move(committed.error());
        stop_after(m_next_commit);
        return;
      }
      ++m_next_commit;
      auto next = m_waiting.find(m_next_commit);
      if (next == m_waiting.end()) return;
      current.emplace(std::move(next->second));
      m_waiting.erase(next);
    }
  }

  std::expected<void, std::string> commit(const WorkItem& item, Outcome& outcome) const {
    if (outcome.error) return std::unexpected(std::move(*outcome.error));
    if (item.is_folder) {
      std::error_code ec;
      fs::create_directories(m_plan.output_of(item), ec);
      if (ec) return std::unexpected(platform::os_error_text(ec));
      return {};
    }
    if (auto published = outcome.file->publish(); !published) {
      return std::unexpected(failed_to_write_text(m_plan.output_of(item), published.error()));
    }
    return {};
  }

  void stop_after(std::size_t item) {
    std::size_t current = m_failed_item.load();
    while (item < current && !m_failed_item.compare_exchange_weak(current, item)) {
    }
  }

  const Plan& m_plan;
  int m_archive_fd;
  std::atomic<std::size_t> m_next{0};
  // No item after this one is started.
  std::atomic<std::size_t> m_failed_item{SIZE_MAX};
  std::mutex m_commit_mutex;
  std::unordered_map<std::size_t, Outcome> m_waiting;
  std::size_t m_next_commit = 0;
  std::optional<std::string> m_failure;
};

std::expected<void, std::string> extract(const fs::path& archive, const fs::path& target_dir,
                                         const FreeSpaceReader& free_space) {
  platform::UniqueFd fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected("Failed to open downloaded archive: " + platform::last_os_error_text());

  // The zip library opens the file already opened here, whatever happens to its path meanwhile.
  const std::string reopen_path = "/proc/self/fd/" + std::to_string(fd.get());
  auto zip = open_archive(reopen_path);
  if (!zip) return std::unexpected("Invalid zip archive: " + zip.error());

  const Plan plan = plan_extraction(zip->get(), fd.get(), target_dir, archive);
  zip.value().reset();
  if (plan.refusal) return std::unexpected(*plan.refusal);
  if (auto refused = check_data_apart(plan)) return std::unexpected(std::move(*refused));
  if (auto refused = check_free_space(plan, free_space)) return std::unexpected(std::move(*refused));

  if (auto failure = Extraction(plan, fd.get()).run()) return std::unexpected(std::move(*failure));
  if (plan.final_error) return std::unexpected(*plan.final_error);
  return {};
}

}  // namespace

std::expected<void, std::string> extract_package_archive(const fs::path& archive, const fs::path& target_dir,
                                                         const FreeSpaceReader& free_space) {
  auto result = extract(archive, target_dir, free_space);
  // The plan and the threads' buffers are gone by now; their pages go back to the system.
  platform::give_back_free_memory();
  return result;
}

}  // namespace tovren::packages
