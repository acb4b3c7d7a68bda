#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "packages/output_file.hpp"
#include "platform/log.hpp"
#include "platform/os_error.hpp"
#include "platform/process.hpp"
#include "platform/whole_file.hpp"

namespace tovren::packages {
namespace {

constexpr std::string_view part_prefix = ".tovren-part-";

// The unpacking process's id in a part file's name, or none for other names.
std::optional<std::uint32_t> writer_of_part(std::string_view name) {
  if (!name.starts_with(part_prefix)) return std::nullopt;
  name.remove_prefix(part_prefix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos) return std::nullopt;
  std::uint32_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  if (error != std::errc() || end != name.data() + dash) return std::nullopt;
  return pid;
}

}  // namespace

std::expected<OutputFile, int> OutputFile::create(const std::filesystem::path& final_path, ExecuteBits execute,
                                                  std::uint64_t unique) {
  // The umask shapes the final mode as it would for any new file; only the execute bits come
  // from the archive.
  const mode_t mode = execute == ExecuteBits::yes ? 0777 : 0666;
  const std::filesystem::path folder = final_path.parent_path();
  const std::string stem = std::string(part_prefix) + std::to_string(::getpid()) + "-" + std::to_string(unique);
  for (int variant = 0;; ++variant) {
    std::filesystem::path temp = folder / (variant == 0 ? stem : stem + "-" + std::to_string(variant));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) return OutputFile(fd, std::move(temp), final_path);
    if (errno != EEXIST || variant >= 100) return std::unexpected(errno);
  }
}

OutputFile::OutputFile(int fd, std::filesystem::path temp_path, std::filesystem::path final_path)
    : m_fd(fd), m_temp_exists(true), m_temp_path(std::move(temp_path)), m_final_path(std::move(final_path)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : m_fd(std::move(other.m_fd)),
      m_temp_exists(std::exchange(other.m_temp_exists, false)),
      m_temp_path(std::move(other.m_temp_path)),
      m_final_path(std::move(other.m_final_path)) {}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  m_fd.reset();
  if (std::exchange(m_temp_exists, false)) ::unlink(m_temp_path.c_str());
}

std::expected<void, std::string> OutputFile::write(const void* data, std::size_t size) {
  return platform::write_all(m_fd.get(), std::string_view(static_cast<const char*>(data), size));
}

std::expected<void, std::string> OutputFile::finish() {
  if (m_fd.close() != 0 && errno != EINTR) {
    const std::string error = platform::last_os_error_text();
    discard();
    return std::unexpected(error);
  }
  return {};
}

std::expected<void, std::string> OutputFile::publish() {
  if (::rename(m_temp_path.c_str(), m_final_path.c_str()) != 0) {
    const std::string error = platform::last_os_error_text();
    discard();
    return std::unexpected(error);
  }
  m_temp_exists = false;
  return {};
}

void remove_stale_parts(const std::filesystem::path& install_dir) {
  const std::uint32_t own_pid = platform::current_process_id();
  std::error_code ec;
  std::filesystem::recursive_directory_iterator entries(
      install_dir, std::filesystem::directory_options::skip_permission_denied, ec);
  std::size_t removed = 0;
  for (auto it = entries; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const auto writer = writer_of_part(it->path().filename().native());
    if (!writer || *writer == own_pid || platform::process_exists(*writer)) continue;
    std::error_code status_error;
    if (!it->is_regular_file(status_error) || it->is_symlink(status_error)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  if (removed > 0) {
    log::info(log::lib_target, "removed " + std::to_string(removed) +
                                                       " part files of an unpack that never finished in " +
                                                       install_dir.string());
  }
}

bool is_same_file(const std::filesystem::path& path, dev_t device, ino_t inode) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

}  // namespace tovren::packages
