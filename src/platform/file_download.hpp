#pragma once
// A GET streamed into a file with throttled progress: the shared half of a package download
// and the self-update. The response must be 2xx; the body goes to the file as it arrives
// (through an 8 KiB buffer), every piece is shown to the caller, and progress is reported at
// most every 80 ms and once a known length is reached (see download_progress.hpp). On any
// failure after the file was created it is removed again.
//
// What the other side sends is bounded: the body may not pass the size the caller declares or
// the Content-Length, whichever are known, by more than a small margin, nor the caller's own
// maximum, nor what the file's disk has free less `download_free_space_margin`; the download is
// given up once no byte has arrived for the stall limit. Bytes past the bound never reach the
// file, and the partial file is removed. A Content-Length past the bound is refused before the
// file is created.
//
// The error texts: "Network request failed: …", "Download failed with HTTP status: 404 Not
// Found", "Error during streaming: …", "The download is larger than the 3145728 bytes
// declared; it was stopped.", "The download is larger than the 1073741824 bytes it may have; it
// was stopped.", "The download does not fit on the disk: 12345 bytes can still be written to
// "/games/x" while 64 MiB stay free; it was stopped.", "The download stalled: no data arrived
// for 60 seconds.", and the
// caller's own words for creating, writing and flushing the file, each followed by the
// system's message.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/free_space.hpp"
#include "platform/http_client.hpp"

namespace tovren::platform::http {

// How long a download may wait for its next byte before it is given up.
inline constexpr std::chrono::milliseconds download_stall_limit = std::chrono::seconds(60);

// The most a body may hold when `size` bytes were declared for it: the size plus the larger of
// 1 MiB and 1 %, so a record that rounds its figure, or a server that recompresses, still passes.
std::uint64_t download_size_bound(std::uint64_t size);

// Kept free on the disk a download goes to, for everything else on it.
inline constexpr std::uint64_t download_free_space_margin = 64u << 20;

// "The download is larger than the 3145728 bytes declared; it was stopped."
std::string too_large_text(std::uint64_t declared);

struct FileDownloadTexts {
  std::string_view create_failed{};  // "Failed to create temporary archive file: "
  std::string_view write_failed{};   // "Failed writing download to disk: "
  std::string_view flush_failed{};   // "Failed flushing download to disk: "
};

enum class FlushToDisk { no, yes };

struct FileDownload {
  std::string url{};
  Redirects redirects = Redirects::http_or_https;
  // Asked before each redirect is followed (see http_client.hpp).
  RedirectCheck check_redirect{};
  std::filesystem::path file{};  // created, or truncated when it exists
  // An open file to write into instead: `file` then only names its folder for the free space,
  // and the descriptor stays the caller's, neither closed nor removed on failure.
  int into_fd = -1;
  // The file's permission bits, set whatever the umask; none gives 0666 less the umask.
  std::optional<mode_t> mode{};
  // Yes: the bytes are on disk (fsync) before the download counts as done.
  FlushToDisk flush_to_disk = FlushToDisk::no;
  FileDownloadTexts texts{};
  // The size the release or catalogue declares for the file; none (or 0) when it gives none.
  std::optional<std::uint64_t> declared_size{};
  // The most the file may hold whatever the release or the server says; none for no maximum.
  std::optional<std::uint64_t> max_size{};
  // Asked once, before the file is created, for the free space of the file's folder.
  FreeSpaceReader free_space = free_space_of;
  std::chrono::milliseconds stall_limit = download_stall_limit;
  // Sees each piece of the body once it is written (a checksum, a header check).
  std::function<void(std::string_view piece)> on_piece{};
  // Called whenever a progress report is due.
  std::function<void(std::uint64_t bytes_downloaded, std::uint64_t total_bytes)> on_progress{};
};

struct DownloadedFile {
  std::uint64_t bytes_downloaded = 0;
  std::uint64_t total_bytes = 0;  // the Content-Length, 0 when the response gave none
};

// Blocking.
std::expected<DownloadedFile, std::string> download_to_file(const FileDownload& download);

}  // namespace tovren::platform::http
