#include "packages/zip_directory.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace tovren::packages {
namespace {

constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
constexpr std::uint32_t zip64_end_signature = 0x06064b50;
constexpr std::uint32_t entry_signature = 0x02014b50;
constexpr std::uint32_t local_header_signature = 0x04034b50;
constexpr std::uint16_t zip64_extra_id = 0x0001;
constexpr std::size_t end_record_size = 22;
constexpr std::size_t entry_record_size = 46;
constexpr std::size_t local_header_size = 30;
constexpr std::size_t max_comment = 65535;
constexpr std::uint32_t u32_marker = 0xFFFFFFFF;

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
    if (dir.entries == 0xFFFF || dir.size == u32_marker || dir.offset == u32_marker) {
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

// Reads the directory front to back through a window, so a directory of any size costs only
// the window and the entries.
class DirectoryCursor {
 public:
  DirectoryCursor(int fd, std::uint64_t begin, std::uint64_t end) : m_fd(fd), m_next(begin), m_end(end) {}

  // The next `size` bytes, or null when the directory ends first.
  const unsigned char* take(std::size_t size) {
    if (m_window.size() - m_used < size) {
      m_window.erase(0, m_used);
      m_used = 0;
      const std::uint64_t left = m_end - m_next;
      const std::size_t wanted = std::max(window_size, size) - m_window.size();
      const std::size_t fetch = static_cast<std::size_t>(std::min<std::uint64_t>(left, wanted));
      const std::size_t have = m_window.size();
      m_window.resize(have + fetch);
      if (fetch > 0 && !read_at(m_fd, m_next, m_window.data() + have, fetch)) return nullptr;
      m_next += fetch;
      if (m_window.size() < size) return nullptr;
    }
    const auto* at = reinterpret_cast<const unsigned char*>(m_window.data()) + m_used;
    m_used += size;
    return at;
  }

 private:
  static constexpr std::size_t window_size = 256u << 10;
  int m_fd;
  std::uint64_t m_next;
  std::uint64_t m_end;
  std::string m_window;
  std::size_t m_used = 0;
};

// Fills the fields whose 32-bit form holds the marker from the Zip64 extra field, in its fixed
// order; false when a needed value is missing.
bool apply_zip64_extra(const unsigned char* extra, std::size_t length, DirectoryEntry& entry, bool size_marked,
                       bool compressed_marked, bool offset_marked) {
  if (!size_marked && !compressed_marked && !offset_marked) return true;
  for (std::size_t pos = 0; pos + 4 <= length;) {
    const auto id = static_cast<std::uint16_t>(read_le(extra + pos, 2));
    const std::size_t field_size = read_le(extra + pos + 2, 2);
    if (pos + 4 + field_size > length) return false;
    if (id == zip64_extra_id) {
      const unsigned char* field = extra + pos + 4;
      std::size_t at = 0;
      for (auto [marked, target] : {std::pair{size_marked, &entry.size},
                                    std::pair{compressed_marked, &entry.compressed_size},
                                    std::pair{offset_marked, &entry.local_header_offset}}) {
        if (!marked) continue;
        if (at + 8 > field_size) return false;
        *target = read_le(field + at, 8);
        at += 8;
      }
      return true;
    }
    pos += 4 + field_size;
  }
  return false;
}

}  // namespace

std::optional<std::vector<DirectoryEntry>> read_zip_directory(int archive_fd) {
  struct stat info {};
  if (::fstat(archive_fd, &info) != 0) return std::nullopt;
  const auto file_size = static_cast<std::uint64_t>(info.st_size);
  const auto dir = locate_directory(archive_fd, file_size);
  if (!dir || dir->offset > file_size || dir->size > file_size - dir->offset ||
      dir->entries > dir->size / entry_record_size) {
    return std::nullopt;
  }

  DirectoryCursor cursor(archive_fd, dir->offset, dir->offset + dir->size);
  std::vector<DirectoryEntry> entries;
  entries.reserve(static_cast<std::size_t>(dir->entries));
  for (std::uint64_t i = 0; i < dir->entries; ++i) {
    const unsigned char* record = cursor.take(entry_record_size);
    if (!record || read_le(record, 4) != entry_signature) return std::nullopt;
    DirectoryEntry entry;
    entry.compressed_size = read_le(record + 20, 4);
    entry.size = read_le(record + 24, 4);
    entry.local_header_offset = read_le(record + 42, 4);
    const std::size_t name_length = read_le(record + 28, 2);
    const std::size_t extra_length = read_le(record + 30, 2);
    const std::size_t comment_length = read_le(record + 32, 2);
    const bool size_marked = entry.size == u32_marker;
    const bool compressed_marked = entry.compressed_size == u32_marker;
    const bool offset_marked = entry.local_header_offset == u32_marker;

    const unsigned char* name = cursor.take(name_length);
    if (!name) return std::nullopt;
    entry.name_has_nul = std::memchr(name, '\0', name_length) != nullptr;
    const unsigned char* extra = cursor.take(extra_length);
    if (!extra || !apply_zip64_extra(extra, extra_length, entry, size_marked, compressed_marked, offset_marked)) {
      return std::nullopt;
    }
    if (!cursor.take(comment_length)) return std::nullopt;
    entries.push_back(entry);
  }
  return entries;
}

std::optional<std::uint64_t> data_offset_of(int archive_fd, std::uint64_t local_header_offset) {
  unsigned char header[local_header_size];
  if (!read_at(archive_fd, local_header_offset, header, sizeof header) ||
      read_le(header, 4) != local_header_signature) {
    return std::nullopt;
  }
  return local_header_offset + local_header_size + read_le(header + 26, 2) + read_le(header + 28, 2);
}

}  // namespace tovren::packages
