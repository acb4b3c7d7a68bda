#include "platform/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/log.hpp"
#include "platform/os_error.hpp"
#include "platform/process.hpp"
#include "platform/unique_fd.hpp"

namespace tovren::platform {
namespace {

// A link would be replaced by the rename; writing to what it points at keeps it a link, as an
// in-place write would.
std::filesystem::path resolve_link(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) return resolved;
  return path;
}

std::filesystem::path temporary_name_beside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                     std::to_string(counter.fetch_add(1)) + ".tmp";
  return target.parent_path() / name;
}

// The writer's process id of a name made by `temporary_name_beside`, or none for other names.
std::optional<std::uint32_t> writer_of_temporary(std::string_view name) {
  constexpr std::string_view suffix = ".tmp";
  if (!name.starts_with('.') || !name.ends_with(suffix)) return std::nullopt;
  std::string_view rest = name.substr(1, name.size() - 1 - suffix.size());
  const auto all_digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::size_t counter_dot = rest.rfind('.');
  if (counter_dot == std::string_view::npos || !all_digits(rest.substr(counter_dot + 1))) return std::nullopt;
  rest = rest.substr(0, counter_dot);
  const std::size_t pid_dot = rest.rfind('.');
  if (pid_dot == std::string_view::npos || pid_dot == 0) return std::nullopt;
  const std::string_view pid_text = rest.substr(pid_dot + 1);
  std::uint32_t pid = 0;
  if (!all_digits(pid_text) || std::from_chars(pid_text.begin(), pid_text.end(), pid).ec != std::errc()) {
    return std::nullopt;
  }
  return pid;
}

void sync_folder(const std::filesystem::path& folder) {
  UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The rename is done by now; a folder that cannot be flushed only weakens durability.
  if (dir.get() < 0 || ::fsync(dir.get()) != 0)
    log::warn(log::lib_target, "could not flush folder " + folder.string() + ": " + last_os_error_text());
}

}  // namespace

std::expected<std::string, int> read_whole_file(const std::filesystem::path& path, std::size_t max_bytes) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::unexpected(errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return std::unexpected(errno);
  std::size_t expected_size = 0;
  if (S_ISREG(info.st_mode)) {
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) return std::unexpected(EFBIG);
    expected_size = static_cast<std::size_t>(info.st_size);
  }
  // Room for one byte beyond the limit shows a file that passed it (it grew, or it has no size).
  const std::size_t room = max_bytes == static_cast<std::size_t>(-1) ? max_bytes : max_bytes + 1;
  std::string bytes(std::min(expected_size + 1, room), '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled >= room) return std::unexpected(EFBIG);
      bytes.resize(std::min(std::max<std::size_t>(filled * 2, 65536), room));
    }
    const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  if (bytes.capacity() > filled + filled / 8 + 64) bytes.shrink_to_fit();
  return bytes;
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_os_error_text());
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

namespace {

// Fills a temporary file beside the target through `fill`, flushes it and renames it over the
// target (see the header).
template <typename Fill>
std::expected<void, std::string> replace_durably(const std::filesystem::path& path, Fill fill) {
  const std::filesystem::path target = resolve_link(path);
  const std::filesystem::path temporary = temporary_name_beside(target);

  mode_t mode = 0666;  // narrowed by the umask, as for any new file
  struct stat existing {};
  bool keep_mode = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  if (keep_mode) mode = existing.st_mode & 07777;

  // A rename needs only the folder to be writable; a file the user made read-only must still
  // refuse the save, as writing it in place would.
  if (keep_mode && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return std::unexpected(last_os_error_text());

  UniqueFd file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (file.get() < 0) return std::unexpected(last_os_error_text());

  // Every failure past this point removes the temporary file; the error text is taken first,
  // before the clean-up can change errno.
  auto give_up = [&](std::string text) {
    file.close();
    ::unlink(temporary.c_str());
    return std::unexpected(std::move(text));
  };
  if (keep_mode && ::fchmod(file.get(), mode) != 0) return give_up(last_os_error_text());
  if (auto written = fill(file.get()); !written) return give_up(std::move(written.error()));
  if (::fsync(file.get()) != 0) return give_up(last_os_error_text());
  if (file.close() != 0) return give_up(last_os_error_text());
  if (::rename(temporary.c_str(), target.c_str()) != 0) return give_up(last_os_error_text());
  sync_folder(target.parent_path());
  return {};
}

}  // namespace

std::expected<void, std::string> write_file_durably(const std::filesystem::path& path, std::string_view bytes) {
  return replace_durably(path, [bytes](int fd) { return write_all(fd, bytes); });
}

std::expected<void, std::string> copy_file_durably(const std::filesystem::path& from, const std::filesystem::path& to) {
  UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (source.get() < 0) return std::unexpected(last_os_error_text());
  struct stat info {};
  if (::fstat(source.get(), &info) != 0) return std::unexpected(last_os_error_text());
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::string("Not a regular file"));
  return replace_durably(to, [&source](int fd) -> std::expected<void, std::string> {
    char buffer[65536];
    for (;;) {
      const ssize_t count = ::read(source.get(), buffer, sizeof buffer);
      if (count < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(last_os_error_text());
      }
      if (count == 0) return {};
      if (auto written = write_all(fd, std::string_view(buffer, static_cast<std::size_t>(count))); !written) {
        return written;
      }
    }
  });
}

void remove_stale_temporaries(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator entries(folder, ec);
  if (ec) return;
  const std::uint32_t own_pid = current_process_id();
  for (const auto& entry : entries) {
    const auto writer = writer_of_temporary(entry.path().filename().native());
    if (!writer || *writer == own_pid || process_exists(*writer)) continue;
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    if (::unlink(entry.path().c_str()) == 0) {
      log::info(log::lib_target, "removed " + entry.path().string() + ", left by a write that never finished");
    }
  }
}

}  // namespace tovren::platform
