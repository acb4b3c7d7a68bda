#pragma once
// Small zip archives built on the fly with libzip.

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "packages/test_files.hpp"

namespace tovren::test {

// Every path under `root`, relative, folders with a trailing '/'.
inline std::set<std::string> tree_of(const std::filesystem::path& root) {
  std::set<std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string rel = std::filesystem::relative(entry.path(), root).string();
    if (entry.is_directory()) rel += '/';
    tree.insert(rel);
  }
  return tree;
}

struct ZipEntry {
  ZipEntry(std::string name_, std::string content_, zip_int32_t method_ = ZIP_CM_DEFLATE, bool encrypted_ = false,
           std::optional<mode_t> unix_mode_ = std::nullopt)
      : name(std::move(name_)),
        content(std::move(content_)),
        method(method_),
        encrypted(encrypted_),
        unix_mode(unix_mode_) {}

  std::string name;
  std::string content;
  zip_int32_t method;
  bool encrypted;
  std::optional<mode_t> unix_mode;
};

// A name libzip will not write (one holding a NUL, or a second entry of the same name) is
// written under a placeholder of the same length and replaced in the finished bytes.
struct NamePatch {
  std::string placeholder;
  std::string name;
};

// Writes the entries in order.
inline void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries,
                      const std::vector<NamePatch>& patches = {}) {
  if (entries.empty()) {
    write_file(path, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    return;
  }
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& entry : entries) {
    zip_int64_t index;
    const bool folder = !entry.name.empty() && entry.name.back() == '/' && entry.content.empty() && !entry.encrypted;
    if (folder) {
      index = zip_dir_add(archive, entry.name.substr(0, entry.name.size() - 1).c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) throw std::runtime_error(std::string("adding entry failed: ") + zip_strerror(archive));
    zip_set_file_compression(archive, index, entry.method, 6);
    if (entry.encrypted) zip_file_set_encryption(archive, index, ZIP_EM_AES_256, "secret");
    if (entry.unix_mode) {
      zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(*entry.unix_mode) << 16);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error(std::string("zip_close failed: ") + zip_strerror(archive));

  if (patches.empty()) return;
  std::string bytes = read_file(path);
  for (const auto& patch : patches) {
    if (patch.placeholder.size() != patch.name.size()) throw std::runtime_error("patch changes the name length");
    for (std::size_t at = bytes.find(patch.placeholder); at != std::string::npos;
         at = bytes.find(patch.placeholder, at + 1)) {
      bytes.replace(at, patch.name.size(), patch.name);
    }
  }
  write_file(path, bytes);
}

// Archives laid out byte by byte, for shapes libzip will not write: entries that share data,
// sizes that lie, Zip64 fields where none are needed.
struct RawEntry {
  std::string name;
  std::string stored;  // the entry's bytes as they stand in the archive
  std::uint16_t method = ZIP_CM_STORE;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;  // the uncompressed size the archive records
  // Where the central directory says the local header is; when set, the entry writes no local
  // header or data of its own (it points into someone else's).
  std::optional<std::uint64_t> header_at = std::nullopt;
  bool zip64 = false;  // sizes and offset in Zip64 extra fields
  std::optional<mode_t> unix_mode = std::nullopt;
};

inline std::uint32_t crc_of(std::string_view bytes) {
  return static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The CRC-32 of `size` bytes of `fill`.
inline std::uint32_t crc_of_repeated(char fill, std::uint64_t size) {
  const std::string block(1 << 20, fill);
  uLong crc = 0;
  for (std::uint64_t left = size; left > 0;) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(take));
    left -= take;
  }
  return static_cast<std::uint32_t>(crc);
}

// Raw deflate of `size` bytes of `fill`, made a block at a time so large sizes stay cheap.
inline std::string deflate_repeated(char fill, std::uint64_t size) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  const std::string block(1 << 20, fill);
  std::string out;
  char buffer[1 << 16];
  std::uint64_t left = size;
  int flush = Z_NO_FLUSH;
  do {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
    left -= take;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    stream.avail_in = static_cast<uInt>(take);
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&stream);
  return out;
}

inline std::string deflate_bytes(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  return out;
}

namespace raw_zip_detail {
inline void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline std::string zip64_extra(const std::vector<std::uint64_t>& values) {
  std::string extra;
  put(extra, 0x0001, 2);
  put(extra, values.size() * 8, 2);
  for (std::uint64_t v : values) put(extra, v, 8);
  return extra;
}
}  // namespace raw_zip_detail

// The entry's local header and stored bytes, as they would stand in an archive.
inline std::string raw_local_record(const RawEntry& entry) {
  using raw_zip_detail::put;
  std::string out;
  const std::string extra = entry.zip64 ? raw_zip_detail::zip64_extra({entry.size, entry.stored.size()}) : "";
  put(out, 0x04034b50, 4);
  put(out, entry.zip64 ? 45 : 20, 2);
  put(out, 0, 2);
  put(out, entry.method, 2);
  put(out, 0, 4);  // time and date
  put(out, entry.crc, 4);
  put(out, entry.zip64 ? 0xFFFFFFFF : entry.stored.size(), 4);
  put(out, entry.zip64 ? 0xFFFFFFFF : entry.size, 4);
  put(out, entry.name.size(), 2);
  put(out, extra.size(), 2);
  return out + entry.name + extra + entry.stored;
}

inline void write_raw_zip(const std::filesystem::path& path, const std::vector<RawEntry>& entries) {
  using raw_zip_detail::put;
  std::string out;
  std::vector<std::uint64_t> offsets;
  for (const RawEntry& entry : entries) {
    if (entry.header_at) {
      offsets.push_back(*entry.header_at);
      continue;
    }
    offsets.push_back(out.size());
    out += raw_local_record(entry);
  }
  const std::uint64_t directory_offset = out.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RawEntry& entry = entries[i];
    const std::string extra =
        entry.zip64 ? raw_zip_detail::zip64_extra({entry.size, entry.stored.size(), offsets[i]}) : "";
    put(out, 0x02014b50, 4);
    put(out, entry.unix_mode ? (3 << 8) | 45 : 45, 2);
    put(out, entry.zip64 ? 45 : 20, 2);
    put(out, 0, 2);
    put(out, entry.method, 2);
    put(out, 0, 4);
    put(out, entry.crc, 4);
    put(out, entry.zip64 ? 0xFFFFFFFF : entry.stored.size(), 4);
    put(out, entry.zip64 ? 0xFFFFFFFF : entry.size, 4);
    put(out, entry.name.size(), 2);
    put(out, extra.size(), 2);
    put(out, 0, 2);  // comment
    put(out, 0, 2);  // disk
    put(out, 0, 2);  // internal attributes
    put(out, entry.unix_mode ? static_cast<std::uint64_t>(*entry.unix_mode) << 16 : 0, 4);
    put(out, entry.zip64 ? 0xFFFFFFFF : offsets[i], 4);
    out += entry.name + extra;
  }
  const std::uint64_t directory_size = out.size() - directory_offset;
  put(out, 0x06054b50, 4);
  put(out, 0, 4);
  put(out, entries.size(), 2);
  put(out, entries.size(), 2);
  put(out, directory_size, 4);
  put(out, directory_offset, 4);
  put(out, 0, 2);
  write_file(path, out);
}

}  // namespace tovren::test
