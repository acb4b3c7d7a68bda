#include "platform/file_download.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/download_progress.hpp"
#include "platform/os_error.hpp"
#include "platform/unique_fd.hpp"
#include "platform/whole_file.hpp"

namespace tovren::platform::http {
namespace {

constexpr std::size_t write_buffer_size = 8192;

constexpr std::uint64_t size_margin_floor = 1024 * 1024;
constexpr std::uint64_t size_margin_divisor = 100;  // 1 %

// The bound on a body and the words of its error.
struct SizeBound {
  std::uint64_t allowed = 0;
  std::string text;
};

std::string disk_full_text(std::uint64_t room, const std::filesystem::path& folder) {
  return "The download does not fit on the disk: " + std::to_string(room) + " bytes can still be written to \"" +
         folder.string() + "\" while " + std::to_string(download_free_space_margin >> 20) +
         " MiB stay free; it was stopped.";
}

// The tightest of the bounds the declared size, the Content-Length, the caller's maximum and the
// disk give. The disk is left out when it cannot say how much it has free.
std::optional<SizeBound> size_bound(const FileDownload& download, std::optional<std::uint64_t> content_length) {
  std::optional<SizeBound> bound;
  const auto consider = [&bound](std::uint64_t allowed, auto text) {
    if (!bound || allowed < bound->allowed) bound = SizeBound{allowed, text()};
  };
  for (const auto size : {download.declared_size, content_length}) {
    if (size && *size != 0) consider(download_size_bound(*size), [&] { return too_large_text(*size); });
  }
  if (download.max_size) {
    consider(*download.max_size, [&] {
      return "The download is larger than the " + std::to_string(*download.max_size) + " bytes it may have; it was stopped.";
    });
  }
  const std::filesystem::path folder = download.file.parent_path().empty() ? "." : download.file.parent_path();
  if (const auto free = download.free_space ? download.free_space(folder) : std::nullopt) {
    const std::uint64_t room = *free > download_free_space_margin ? *free - download_free_space_margin : 0;
    consider(room, [&] { return disk_full_text(room, folder); });
  }
  return bound;
}

// A stall is told in its own words; every other failure is the client's description.
std::string network_text(std::string_view prefix, const std::string& error, std::chrono::milliseconds stall_limit) {
  if (error == stalled_text(stall_limit)) return error;
  return std::string(prefix) + error;
}

// Writes through an 8 KiB buffer; a piece larger than the buffer goes straight to the file.
class BufferedFile {
 public:
  // `owned` is closed with the file; `borrowed` (when `owned` is empty) stays open.
  BufferedFile(UniqueFd owned, int borrowed) : m_fd(std::move(owned)), m_raw(m_fd.valid() ? m_fd.get() : borrowed) {}

  int fd() const { return m_raw; }

  std::expected<void, std::string> write(std::string_view data) {
    if (m_used + data.size() > m_buffer.size()) {
      if (auto flushed = flush(); !flushed) return flushed;
    }
    if (data.size() >= m_buffer.size()) return write_all(m_raw, data);
    std::copy(data.begin(), data.end(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_used));
    m_used += data.size();
    return {};
  }

  std::expected<void, std::string> flush() {
    const std::size_t used = std::exchange(m_used, 0);
    return write_all(m_raw, std::string_view(m_buffer.data(), used));
  }

  void close() { m_fd.reset(); }

 private:
  UniqueFd m_fd;
  int m_raw = -1;
  std::array<char, write_buffer_size> m_buffer{};
  std::size_t m_used = 0;
};

// The new file, with the requested mode set whatever the umask; none and errno on failure.
UniqueFd create_file(const FileDownload& download) {
  if (!download.mode) return UniqueFd(::open(download.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  UniqueFd fd(::open(download.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700));
  if (fd.valid() && ::fchmod(fd.get(), *download.mode) != 0) {
    const int error = errno;
    fd.reset();
    ::unlink(download.file.c_str());
    errno = error;
  }
  return fd;
}

}  // namespace

std::uint64_t download_size_bound(std::uint64_t size) {
  const std::uint64_t margin = std::max(size_margin_floor, size / size_margin_divisor);
  return size > UINT64_MAX - margin ? UINT64_MAX : size + margin;
}

std::string too_large_text(std::uint64_t declared) {
  return "The download is larger than the " + std::to_string(declared) + " bytes declared; it was stopped.";
}

std::expected<DownloadedFile, std::string> download_to_file(const FileDownload& download) {
  auto response = get(download.url, download.redirects, download.check_redirect, download.stall_limit);
  if (!response) return std::unexpected(network_text("Network request failed: ", response.error(), download.stall_limit));
  auto& body = **response;
  if (body.status() < 200 || body.status() > 299) {
    return std::unexpected("Download failed with HTTP status: " + download_status_text(body.status()));
  }

  DownloadedFile downloaded;
  downloaded.total_bytes = body.content_length().value_or(0);
  const auto bound = size_bound(download, body.content_length());
  // A server that announces more than may arrive is not asked for a single byte of it.
  if (bound && downloaded.total_bytes > bound->allowed) return std::unexpected(bound->text);

  const bool borrowed = download.into_fd >= 0;
  UniqueFd fd = borrowed ? UniqueFd() : create_file(download);
  if (!borrowed && !fd.valid()) return std::unexpected(std::string(download.texts.create_failed) + last_os_error_text());
  BufferedFile file(std::move(fd), download.into_fd);
  const auto fail = [&](std::string text) -> std::unexpected<std::string> {
    if (!borrowed) {
      file.close();
      ::unlink(download.file.c_str());
    }
    return std::unexpected(std::move(text));
  };

  ProgressThrottle throttle(downloaded.total_bytes);
  for (;;) {
    auto piece = body.next_chunk();
    if (!piece) return fail(network_text("Error during streaming: ", piece.error(), download.stall_limit));
    if (!*piece) break;
    const std::string& bytes = **piece;
    // The transfer is paused while a piece is unread, so stopping here ends it within a piece.
    if (bound && bytes.size() > bound->allowed - downloaded.bytes_downloaded) return fail(bound->text);
    if (auto written = file.write(bytes); !written) {
      return fail(std::string(download.texts.write_failed) + written.error());
    }
    if (download.on_piece) download.on_piece(bytes);
    downloaded.bytes_downloaded += bytes.size();
    if (throttle.due(downloaded.bytes_downloaded) && download.on_progress) {
      download.on_progress(downloaded.bytes_downloaded, downloaded.total_bytes);
    }
  }
  if (auto flushed = file.flush(); !flushed) return fail(std::string(download.texts.flush_failed) + flushed.error());
  if (download.flush_to_disk == FlushToDisk::yes && ::fsync(file.fd()) != 0) {
    return fail(std::string(download.texts.flush_failed) + last_os_error_text());
  }
  file.close();
  return downloaded;
}

}  // namespace tovren::platform::http
