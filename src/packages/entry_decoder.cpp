/*
 * Decodes one archive entry at a time into an output file and checks its length and CRC-32 against
 * the recorded values. Stored entries are copied in chunks, small deflated ones are inflated
 * whole, and larger ones are streamed, which bounds the memory used. All three share the decoder's
 * working buffers, so one decoder must not run two entries at once. The chunked paths write before
 * their final checks, so a failed decode can leave partial output behind.
 */
#include "packages/entry_decoder.hpp"

#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "packages/zip_errors.hpp"
#include "platform/os_error.hpp"

namespace tovren::packages {
namespace {

// 256 KiB for each buffer of the chunked paths; it has to fit zlib's `uInt` counters.
constexpr std::size_t stream_buffer_size = 256u << 10;

std::string checksum_mismatch_text() { return invalid_archive_text("CRC error"); }
std::string size_mismatch_text() { return invalid_archive_text("Entry data does not match its recorded size"); }
std::string bad_deflate_text() { return invalid_archive_text("Invalid deflate data"); }

}  // namespace

// The entry's stored bytes in the archive file, read front to back; never past their recorded
// end, so an entry cannot reach into the data that follows it.
class EntryDecoder::StoredBytes {
 public:
  // The descriptor is borrowed and stays open afterwards.
  StoredBytes(int fd, std::uint64_t offset, std::uint64_t size) : m_fd(fd), m_offset(offset), m_left(size) {}

  // Reads exactly `size` bytes unless the stored data ends first; returns how many were read.
  std::expected<std::size_t, std::string> read(unsigned char* buffer, std::size_t size) {
    std::size_t done = 0;
    // The minimum is taken in 64 bits, so narrowing it back to `std::size_t` loses nothing even
    // for a huge entry.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_left));
    while (done < size) {
      // `pread` takes its own offset and leaves the descriptor's file position alone; the loop is
      // needed because it may return fewer bytes than asked for.
      const ssize_t got = ::pread(m_fd, buffer + done, size - done, static_cast<off_t>(m_offset));
      if (got < 0) {
        if (errno == EINTR) continue;
        return std::unexpected("i/o error: " + platform::last_os_error_text());
      }
      // The file ended before the recorded end of the entry. The short count is no error here; the
      // callers detect it by their own checks.
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
      m_offset += static_cast<std::uint64_t>(got);
      m_left -= static_cast<std::uint64_t>(got);
    }
    return done;
  }

 private:
  int m_fd;
  std::uint64_t m_offset;
  std::uint64_t m_left;
};

EntryDecoder::EntryDecoder() : m_decompressor(libdeflate_alloc_decompressor()) {
  // A throwing constructor skips the destructor, and with a null decompressor there is nothing to
  // free.
  if (m_decompressor == nullptr) throw std::bad_alloc();
}

EntryDecoder::~EntryDecoder() { libdeflate_free_decompressor(m_decompressor); }

std::expected<void, std::string> EntryDecoder::decode(int archive_fd, const EntryData& entry, OutputFile& out) {
  StoredBytes stored(archive_fd, entry.offset, entry.compressed_size);
  // Every method other than store goes to the deflate paths below.
  if (entry.method == ZIP_CM_STORE) return copy_stored(stored, entry, out);
  // Deflate grows incompressible data by a few bytes per 64 KiB block at most.
  if (entry.size <= in_memory_entry_limit &&
      entry.compressed_size <= in_memory_entry_limit + in_memory_entry_limit / 16) {
    // This path allocates both recorded sizes in full, so both must be within bounds. The extra
    // sixteenth allows 4 KiB of growth per 64 KiB.
    return inflate_in_memory(stored, entry, out);
  }
  return inflate_streaming(stored, entry, out);
}

std::expected<void, std::string> EntryDecoder::copy_stored(StoredBytes& stored, const EntryData& entry, OutputFile& out) {
  m_input.resize(stream_buffer_size);
  std::uint32_t crc = 0;
  zip_uint64_t total = 0;
  for (;;) {
    auto got = stored.read(m_input.data(), m_input.size());
    if (!got) return std::unexpected(got.error());
    if (*got == 0) break;
    total += *got;
    // Tested before the write, so the output never receives more than the recorded size.
    if (total > entry.size) return std::unexpected(size_mismatch_text());
    crc = libdeflate_crc32(crc, m_input.data(), *got);
    if (auto written = out.write(m_input.data(), *got); !written) return written;
  }
  // Catches the short case: 10 stored bytes for a recorded size of 12 end the loop with a total of
  // 10.
  if (total != entry.size) return std::unexpected(size_mismatch_text());
  if (crc != entry.crc) return std::unexpected(checksum_mismatch_text());
  return {};
}

// Nothing reaches `out` until size, deflate data and checksum have all passed.
std::expected<void, std::string> EntryDecoder::inflate_in_memory(StoredBytes& stored, const EntryData& entry,
                                                                 OutputFile& out) {
  m_input.resize(entry.compressed_size);
  auto got = stored.read(m_input.data(), m_input.size());
  if (!got) return std::unexpected(got.error());
  if (*got != entry.compressed_size) return std::unexpected(size_mismatch_text());

  m_output.resize(entry.size);
  // With a null pointer for the actual output size, libdeflate demands that the buffer be filled
  // exactly; too little and too much data come back as the two size results tested next.
  const libdeflate_result result = libdeflate_deflate_decompress(m_decompressor, m_input.data(), m_input.size(),
                                                                 m_output.data(), m_output.size(), nullptr);
  if (result == LIBDEFLATE_SHORT_OUTPUT || result == LIBDEFLATE_INSUFFICIENT_SPACE) {
    return std::unexpected(size_mismatch_text());
  }
  if (result != LIBDEFLATE_SUCCESS) return std::unexpected(bad_deflate_text());
  if (libdeflate_crc32(0, m_output.data(), m_output.size()) != entry.crc) {
    return std::unexpected(checksum_mismatch_text());
  }
  return out.write(m_output.data(), m_output.size());
}

std::expected<void, std::string> EntryDecoder::inflate_streaming(StoredBytes& stored, const EntryData& entry,
                                                                 OutputFile& out) {
  z_stream stream{};
  // Negative window bits select raw deflate, since zip entries carry no zlib header or trailer.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  // Releases zlib's state on every way out, including the early error returns.
  struct StreamEnd {
    z_stream* stream;
    ~StreamEnd() { inflateEnd(stream); }
  } stream_end{&stream};

  m_input.resize(stream_buffer_size);
  m_output.resize(stream_buffer_size);
  std::uint32_t crc = 0;
  zip_uint64_t total = 0;
  bool ended = false;
  while (!ended) {
    // Refills only once the input is used up; until then `next_in` still points at unread bytes in
    // `m_input`, which a new read would overwrite.
    if (stream.avail_in == 0) {
      auto got = stored.read(m_input.data(), m_input.size());
      if (!got) return std::unexpected(got.error());
      // The stored bytes ran out before the final deflate block, so a truncated entry is reported
      // as bad data, not as a size mismatch.
      if (*got == 0) return std::unexpected(bad_deflate_text());
      stream.next_in = m_input.data();
      stream.avail_in = static_cast<uInt>(*got);
    }
    stream.next_out = m_output.data();
    stream.avail_out = static_cast<uInt>(m_output.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      ended = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      // Z_BUF_ERROR is let through because it means only that this call could make no progress,
      // not that the data is corrupt.
      return std::unexpected(bad_deflate_text());
    }
    const std::size_t produced = m_output.size() - stream.avail_out;
    total += produced;
    // Stops a stream that expands beyond its recorded size after at most one surplus buffer,
    // before that buffer is written.
    if (total > entry.size) return std::unexpected(size_mismatch_text());
    crc = libdeflate_crc32(crc, m_output.data(), produced);
    if (auto written = out.write(m_output.data(), produced); !written) return written;
  }
  if (total != entry.size) return std::unexpected(size_mismatch_text());
  if (crc != entry.crc) return std::unexpected(checksum_mismatch_text());
  return {};
}

}  // namespace tovren::packages
