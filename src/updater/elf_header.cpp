#include "updater/elf_header.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "platform/os_error.hpp"

namespace tovren::updater {
namespace {

constexpr std::string_view elf_magic =
    "\x7f"
    "ELF";
constexpr std::size_t class_offset = 4;
constexpr std::size_t data_offset = 5;
constexpr std::size_t machine_offset = 18;  // two bytes, in the file's own byte order

bool is_elf(std::string_view header) { return header.starts_with(elf_magic); }

}  // namespace

std::expected<void, std::string> check_update_header(std::string_view downloaded, std::string_view running) {
  if (!is_elf(downloaded)) {
    return std::unexpected(std::string("Downloaded update file is not a valid Linux executable (missing ELF header)."));
  }
  if (downloaded.size() < elf_header_prefix_size) {
    return std::unexpected(
        std::string("Downloaded update file is not a valid Linux executable (truncated ELF header)."));
  }
  if (!is_elf(running) || running.size() < elf_header_prefix_size) {
    return std::unexpected(std::string("This launcher's own program is not an ELF file, so the update cannot be checked."));
  }
  std::vector<std::string_view> differing;
  if (downloaded[class_offset] != running[class_offset]) differing.emplace_back("class");
  if (downloaded[data_offset] != running[data_offset]) differing.emplace_back("byte order");
  // With another byte order the same machine reads differently; it is a different machine then.
  if (downloaded.substr(machine_offset, 2) != running.substr(machine_offset, 2)) differing.emplace_back("machine");
  if (differing.empty()) return {};
  std::string fields;
  for (const auto field : differing) fields += (fields.empty() ? "" : "/") + std::string(field);
  return std::unexpected("Downloaded update is for another kind of machine (ELF " + fields +
                         (differing.size() == 1 ? " differs" : " differ") + " from this launcher's).");
}

std::expected<std::string, std::string> read_header_prefix(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected("Cannot read " + path.string() + ": " + platform::last_os_error_text());
  std::string header(elf_header_prefix_size, '\0');
  std::size_t filled = 0;
  while (filled < header.size()) {
    const ssize_t got = ::read(fd, header.data() + filled, header.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const std::string error = platform::last_os_error_text();
      ::close(fd);
      return std::unexpected("Cannot read " + path.string() + ": " + error);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  header.resize(filled);
  return header;
}

}  // namespace tovren::updater
