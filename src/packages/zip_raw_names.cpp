#include "packages/zip_raw_names.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tovren::packages {
namespace {

constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
constexpr std::uint32_t zip64_end_signature = 0x06064b50;
constexpr std::uint32_t entry_signature = 0x02014b50;
constexpr std::size_t end_record_size = 22;
constexpr std::size_t max_comment = 65535;
// A central directory larger than this is not read here.
constexpr std::uint64_t max_directory_size = 256u << 20;

std::uint64_t read_le(const unsigned char* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

bool read_at(int fd, std::uint64_t offset, void* out, std::size_t size) {
  auto* dest = static_cast<unsigned char*>(out);
  while (size > 0) {
    const ssize_t got = ::pread(fd, dest, size, static_cast<off_t>(offset));
    if (got <= 0) return false;
    dest += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

struct Directory {
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

std::optional<Directory> locate_directory(int fd, std::uint64_t file_size) {
  if (file_size < end_record_size) return std::nullopt;
  const std::uint64_t tail_size = std::min<std::uint64_t>(file_size, end_record_size + max_comment);
  std::string tail(tail_size, '\0');
  if (!read_at(fd, file_size - tail_size, tail.data(), tail.size())) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(tail.data());

  for (std::size_t pos = tail_size - end_record_size + 1; pos-- > 0;) {
    if (read_le(bytes + pos, 4) != end_signature) continue;
    const std::uint64_t record_offset = file_size - tail_size + pos;
    Directory dir{read_le(bytes + pos + 10, 2), read_le(bytes + pos + 12, 4), read_le(bytes + pos + 16, 4)};
    if (dir.entries == 0xFFFF || dir.size == 0xFFFFFFFF || dir.offset == 0xFFFFFFFF) {
      unsigned char locator[20];
      if (record_offset < sizeof locator || !read_at(fd, record_offset - sizeof locator, locator, sizeof locator) ||
          read_le(locator, 4) != zip64_locator_signature) {
        return std::nullopt;
      }
      unsigned char end64[56];
      if (!read_at(fd, read_le(locator + 8, 8), end64, sizeof end64) || read_le(end64, 4) != zip64_end_signature) {
        return std::nullopt;
      }
      dir = Directory{read_le(end64 + 32, 8), read_le(end64 + 40, 8), read_le(end64 + 48, 8)};
    }
    return dir;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> read_raw_entry_names(int archive_fd) {
  struct stat info {};
  if (::fstat(archive_fd, &info) != 0) return std::nullopt;
  const auto file_size = static_cast<std::uint64_t>(info.st_size);
  const auto dir = locate_directory(archive_fd, file_size);
  if (!dir || dir->size > max_directory_size || dir->offset > file_size || dir->size > file_size - dir->offset) {
    return std::nullopt;
  }

  std::string table(dir->size, '\0');
  if (!read_at(archive_fd, dir->offset, table.data(), table.size())) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(table.data());

  std::vector<std::string> names;
  std::size_t pos = 0;
  for (std::uint64_t i = 0; i < dir->entries; ++i) {
    if (table.size() - pos < 46 || read_le(bytes + pos, 4) != entry_signature) return std::nullopt;
    const std::size_t name_length = read_le(bytes + pos + 28, 2);
    const std::size_t extra_length = read_le(bytes + pos + 30, 2);
    const std::size_t comment_length = read_le(bytes + pos + 32, 2);
    const std::size_t record_size = 46 + name_length + extra_length + comment_length;
    if (table.size() - pos < record_size) return std::nullopt;
    names.emplace_back(table.data() + pos + 46, name_length);
    pos += record_size;
  }
  return names;
}

}  // namespace tovren::packages
