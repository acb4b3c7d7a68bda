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
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "packages/entry_decoder.hpp"
#include "packages/entry_name.hpp"
#include "packages/output_file.hpp"
#include "packages/zip_errors.hpp"
#include "packages/zip_raw_names.hpp"
#include "platform/os_error.hpp"

namespace tovren::packages {
namespace {

namespace fs = std::filesystem;

constexpr int create_attempts = 5;
constexpr auto create_retry_pause = std::chrono::milliseconds(250);
constexpr unsigned max_threads = 4;
// Below this many files per thread, starting threads costs more than it brings.
constexpr std::size_t files_per_thread = 8;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

std::expected<Archive, std::string> open_archive(const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return std::unexpected(zip_error_text(error));
  return Archive(archive);
}

struct WorkItem {
  fs::path output;
  bool is_folder = false;
  ExecuteBits execute = ExecuteBits::no;
  EntryData data;
};

// What the central directory says should be done, in its order, up to the first entry that
// cannot be read at all; that entry's error comes after everything before it is unpacked.
struct Plan {
  std::vector<WorkItem> items;
  std::optional<std::string> final_error;
  std::size_t files = 0;
};

ExecuteBits execute_bits_of(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return ExecuteBits::no;
  if (system != ZIP_OPSYS_UNIX) return ExecuteBits::no;
  const mode_t mode = attributes >> 16;
  return S_ISREG(mode) && (mode & 0111) != 0 ? ExecuteBits::yes : ExecuteBits::no;
}

Plan plan_extraction(zip_t* archive, int archive_fd, const fs::path& target_dir, const fs::path& archive_path) {
  Plan plan;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::optional<std::vector<std::string>> raw_names;
  bool raw_names_read = false;
  std::unordered_map<std::string, std::size_t> file_slots;
  const std::string archive_file_name = archive_path.filename().string();

  struct stat archive_info {};
  ::fstat(archive_fd, &archive_info);

  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
      plan.final_error = zip_error_text(zip_get_error(archive));
      return plan;
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
      plan.final_error = std::string(encrypted_entry_text);
      return plan;
    }
    if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE) {
      plan.final_error = std::string(unsupported_method_text);
      return plan;
    }

    std::string_view name = stat.name;
    // The zip library shows a NUL inside a name as a space; only such names need the raw bytes.
    if (name.find(' ') != std::string_view::npos) {
      if (!raw_names_read) {
        raw_names = read_raw_entry_names(archive_fd);
        if (raw_names && raw_names->size() != static_cast<std::size_t>(count)) raw_names.reset();
        raw_names_read = true;
      }
      if (raw_names && (*raw_names)[index].find('\0') != std::string::npos) continue;
    }

    auto enclosed = enclose_entry_name(name);
    if (!enclosed) continue;

    fs::path output = target_dir;
    std::string key;
    for (const auto& component : enclosed->components) {
      output /= component;
      key += component;
      key += '/';
    }

    WorkItem item;
    item.is_folder = enclosed->is_folder;
    if (!item.is_folder) {
      // A name with no components left names the target folder itself, not a file.
      if (enclosed->components.empty()) continue;
      if (enclosed->components.back() == archive_file_name &&
          is_same_file(output, archive_info.st_dev, archive_info.st_ino)) {
        continue;
      }
      item.execute = execute_bits_of(archive, index);
      item.data = EntryData{index, stat.size, stat.comp_size, stat.crc, stat.comp_method};
    }
    item.output = std::move(output);

    if (!item.is_folder) {
      // Of two entries for one file only the last one's content would remain; unpacking the
      // earlier one as well would let two threads race for the same path.
      if (auto [slot, inserted] = file_slots.try_emplace(key, plan.items.size()); !inserted) {
        plan.items[slot->second] = std::move(item);
        continue;
      }
      ++plan.files;
    }
    plan.items.push_back(std::move(item));
  }
  return plan;
}

std::string failed_to_write_text(const WorkItem& item, const std::string& error) {
  return "Failed to write '" + item.output.string() + "': " + error +
         ". If the game was running, please check your system monitor.";
}

std::expected<OutputFile, std::string> create_output_file(const WorkItem& item, std::size_t item_number) {
  bool parent_created = false;
  int attempt = 0;
  for (;;) {
    auto file = OutputFile::create(item.output, item.execute, item_number);
    if (file) return std::move(*file);
    const int error = file.error();
    if ((error == ENOENT || error == ENOTDIR) && !parent_created) {
      std::error_code ec;
      fs::create_directories(item.output.parent_path(), ec);
      if (ec) return std::unexpected(platform::os_error_text(ec));
      parent_created = true;
      continue;
    }
    if (++attempt >= create_attempts) {
      return std::unexpected(failed_to_write_text(item, platform::os_error_text(error)));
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
  Extraction(const Plan& plan, std::string archive_path)
      : m_plan(plan), m_archive_path(std::move(archive_path)), m_outcomes(plan.items.size()) {}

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
    m_outcomes.clear();
    return std::move(m_failure);
  }

 private:
  // An unpacked item: a file still under its temporary name (none for a folder), or the error.
  struct Outcome {
    std::optional<OutputFile> file;
    std::optional<std::string> error;
  };

  void work() {
    auto archive = open_archive(m_archive_path);
    std::optional<EntryDecoder> decoder;
    for (;;) {
      const std::size_t item = m_next.fetch_add(1);
      if (item >= m_plan.items.size() || item > m_failed_item.load()) return;
      Outcome outcome;
      if (!archive) {
        outcome.error = "Invalid zip archive: " + archive.error();
      } else {
        try {
          if (!decoder) decoder.emplace();
          auto unpacked = unpack(archive->get(), *decoder, item);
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
      }
      // No later item needs unpacking once this one has failed.
      if (outcome.error) stop_after(item);
      complete(item, std::move(outcome));
      if (!archive) return;
    }
  }

  std::expected<std::optional<OutputFile>, std::string> unpack(zip_t* archive, EntryDecoder& decoder,
                                                              std::size_t item_number) {
    const WorkItem& item = m_plan.items[item_number];
    if (item.is_folder) return std::nullopt;
    auto file = create_output_file(item, item_number);
    if (!file) return std::unexpected(std::move(file.error()));
    if (auto decoded = decoder.decode(archive, item.data, *file); !decoded) {
      return std::unexpected(std::move(decoded.error()));
    }
    if (auto finished = file->finish(); !finished) return std::unexpected(failed_to_write_text(item, finished.error()));
    return std::optional<OutputFile>(std::move(*file));
  }

  // Stores the item's outcome, then lets every item whose turn has come take effect.
  void complete(std::size_t item_number, Outcome outcome) {
    std::lock_guard lock(m_commit_mutex);
    m_outcomes[item_number].emplace(std::move(outcome));
    while (!m_failure && m_next_commit < m_outcomes.size() && m_outcomes[m_next_commit]) {
      if (auto committed = commit(m_plan.items[m_next_commit], *m_outcomes[m_next_commit]); !committed) {
        m_failure = std::move(committed.error());
        stop_after(m_next_commit);
        return;
      }
      m_outcomes[m_next_commit]->file.reset();
      ++m_next_commit;
    }
  }

  static std::expected<void, std::string> commit(const WorkItem& item, Outcome& outcome) {
    if (outcome.error) return std::unexpected(std::move(*outcome.error));
    if (item.is_folder) {
      std::error_code ec;
      fs::create_directories(item.output, ec);
      if (ec) return std::unexpected(platform::os_error_text(ec));
      return {};
    }
    if (auto published = outcome.file->publish(); !published) {
      return std::unexpected(failed_to_write_text(item, published.error()));
    }
    return {};
  }

  void stop_after(std::size_t item) {
    std::size_t current = m_failed_item.load();
    while (item < current && !m_failed_item.compare_exchange_weak(current, item)) {
    }
  }

  const Plan& m_plan;
  std::string m_archive_path;
  std::atomic<std::size_t> m_next{0};
  // No item after this one is started.
  std::atomic<std::size_t> m_failed_item{SIZE_MAX};
  std::mutex m_commit_mutex;
  std::vector<std::optional<Outcome>> m_outcomes;
  std::size_t m_next_commit = 0;
  std::optional<std::string> m_failure;
};

}  // namespace

std::expected<void, std::string> extract_package_archive(const fs::path& archive, const fs::path& target_dir) {
  FileDescriptor fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected("Failed to open downloaded archive: " + platform::last_os_error_text());

  // Every reader opens the file already opened here, whatever happens to its path meanwhile.
  const std::string reopen_path = "/proc/self/fd/" + std::to_string(fd.get());
  auto zip = open_archive(reopen_path);
  if (!zip) return std::unexpected("Invalid zip archive: " + zip.error());

  const Plan plan = plan_extraction(zip->get(), fd.get(), target_dir, archive);
  zip.value().reset();

  if (auto failure = Extraction(plan, reopen_path).run()) return std::unexpected(std::move(*failure));
  if (plan.final_error) return std::unexpected(*plan.final_error);
  return {};
}

}  // namespace tovren::packages
