#include "platform/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/log.hpp"
#include "platform/os_error.hpp"

namespace tovren::platform {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close(); }

  int get() const { return m_fd; }
  // Closing can report a deferred write error, so the caller sees it.
  int close() {
    if (m_fd < 0) return 0;
    int result = ::close(m_fd);
    m_fd = -1;
    return result;
  }

 private:
  int m_fd;
};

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

void sync_folder(const std::filesystem::path& folder) {
  FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The rename is done by now; a folder that cannot be flushed only weakens durability.
  if (dir.get() < 0 || ::fsync(dir.get()) != 0)
    log::warn(log::lib_target, "could not flush folder " + folder.string() + ": " + last_os_error_text());
}

}  // namespace

std::expected<std::string, int> read_whole_file(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::unexpected(errno);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (count == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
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

std::expected<void, std::string> write_file_durably(const std::filesystem::path& path, std::string_view bytes) {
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

  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (file.get() < 0) return std::unexpected(last_os_error_text());

  // Every failure past this point removes the temporary file; the error text is taken first,
  // before the clean-up can change errno.
  auto give_up = [&](std::string text) {
    file.close();
    ::unlink(temporary.c_str());
    return std::unexpected(std::move(text));
  };
  if (keep_mode && ::fchmod(file.get(), mode) != 0) return give_up(last_os_error_text());
  if (auto written = write_all(file.get(), bytes); !written) return give_up(std::move(written.error()));
  if (::fsync(file.get()) != 0) return give_up(last_os_error_text());
  if (file.close() != 0) return give_up(last_os_error_text());
  if (::rename(temporary.c_str(), target.c_str()) != 0) return give_up(last_os_error_text());
  sync_folder(target.parent_path());
  return {};
}

}  // namespace tovren::platform
