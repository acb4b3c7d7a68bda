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
      return std::unexpected("Failed to write '" + item.output.string() + "': " + platform::os_error_text(error) +
                             ". If the game was running, please check your system monitor.");
    }
    std::this_thread::sleep_for(create_retry_pause);
  }
}

class Extraction {
 public:
  Extraction(const Plan& plan, std::string archive_path) : m_plan(plan), m_archive_path(std::move(archive_path)) {}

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
    if (m_failure) return std::move(m_failure->text);
    return std::nullopt;
  }

 private:
  struct Failure {
    std::size_t item;
    std::string text;
  };

  void work() {
    auto archive = open_archive(m_archive_path);
    std::optional<EntryDecoder> decoder;
    for (;;) {
      const std::size_t item = m_next.fetch_add(1);
      if (item >= m_plan.items.size() || item > m_failed_item.load()) return;
      if (!archive) {
        fail(item, "Invalid zip archive: " + archive.error());
        return;
      }
      try {
        if (!decoder) decoder.emplace();
        if (auto done = unpack(archive->get(), *decoder, item); !done) fail(item, std::move(done.error()));
      } catch (const std::exception& e) {
        // Helper threads have no caller to hand an exception to; running out of memory is
        // reported like any other failure of this entry.
        fail(item, std::string("i/o error: ") + e.what());
      }
    }
  }

  std::expected<void, std::string> unpack(zip_t* archive, EntryDecoder& decoder, std::size_t item_number) {
    const WorkItem& item = m_plan.items[item_number];
    if (item.is_folder) {
      std::error_code ec;
      fs::create_directories(item.output, ec);
      if (ec) return std::unexpected(platform::os_error_text(ec));
      return {};
    }
    auto file = create_output_file(item, item_number);
    if (!file) return std::unexpected(std::move(file.error()));
    if (auto decoded = decoder.decode(archive, item.data, *file); !decoded) return decoded;
    if (auto published = file->publish(); !published) {
      return std::unexpected("Failed to write '" + item.output.string() + "': " + published.error() +
                             ". If the game was running, please check your system monitor.");
    }
    return {};
  }

  // The earliest failing entry in archive order is the one reported.
  void fail(std::size_t item, std::string text) {
    std::lock_guard lock(m_failure_mutex);
    if (m_failure && m_failure->item < item) return;
    m_failure = Failure{item, std::move(text)};
    m_failed_item.store(item);
  }

  const Plan& m_plan;
  std::string m_archive_path;
  std::atomic<std::size_t> m_next{0};
  std::atomic<std::size_t> m_failed_item{SIZE_MAX};
  std::mutex m_failure_mutex;
  std::optional<Failure> m_failure;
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
