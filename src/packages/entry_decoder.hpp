#pragma once
// Turns an entry's stored bytes into its contents. Entries that fit in memory are inflated in
// one call with libdeflate (several times faster than streaming zlib); larger ones stream
// through zlib, so memory stays bounded whatever the archive holds. Every entry's size and
// CRC-32 are checked against the central directory: an entry that inflates beyond its recorded
// size is stopped there. The stored bytes are read straight from the archive file, which any
// number of threads may share.

#include <zip.h>

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "packages/output_file.hpp"

struct libdeflate_decompressor;

namespace tovren::packages {

struct EntryData {
  // Where the stored bytes begin in the archive file: just past the local header.
  std::uint64_t offset = 0;
  zip_uint64_t size = 0;
  zip_uint64_t compressed_size = 0;
  std::uint32_t crc = 0;
  zip_uint16_t method = ZIP_CM_STORE;
};

// Entries up to this size (uncompressed) are inflated in memory.
inline constexpr zip_uint64_t in_memory_entry_limit = 16u << 20;

// One per thread: it keeps its buffers between entries.
class EntryDecoder {
 public:
  EntryDecoder();
  ~EntryDecoder();
  EntryDecoder(const EntryDecoder&) = delete;
  EntryDecoder& operator=(const EntryDecoder&) = delete;

  // Reads the entry's data from the archive file `archive_fd` into `out`. The error is the
  // reader's text or, for a failed write, the system's.
  std::expected<void, std::string> decode(int archive_fd, const EntryData& entry, OutputFile& out);

 private:
  class StoredBytes;
  std::expected<void, std::string> copy_stored(StoredBytes& stored, const EntryData& entry, OutputFile& out);
  std::expected<void, std::string> inflate_in_memory(StoredBytes& stored, const EntryData& entry, OutputFile& out);
  std::expected<void, std::string> inflate_streaming(StoredBytes& stored, const EntryData& entry, OutputFile& out);

  libdeflate_decompressor* m_decompressor = nullptr;
  std::vector<unsigned char> m_input;
  std::vector<unsigned char> m_output;
};

}  // namespace tovren::packages
