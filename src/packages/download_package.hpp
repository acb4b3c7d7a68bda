#pragma once
// Installing a title: the zip package is streamed into the install folder, checked against
// its SHA-256 when one is given, unpacked there and recorded in installed.json, with
// `package-progress` events along the way. A title, and a folder, installs once at a time; the
// download is bounded by the package's declared size and by the folder's free disk space, and
// stops when it stalls.

#include <asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "platform/desktop/event_emitter.hpp"
#include "platform/file_download.hpp"
#include "runtime/task_runtime.hpp"
#include "settings/installed_game_info.hpp"

namespace tovren::packages {

// The arguments of `download_package`, in the order of its keys (the command layer builds the
// request from its decoded arguments in that order).
struct DownloadRequest {
  std::string app_id;
  std::string channel;
  std::string url;
  std::string version;
  std::int64_t build_number = 0;
  std::string install_dir;
  std::string executable_rel_path;
  // Hexadecimal SHA-256 of the package; absent (or empty) when the build has none.
  std::optional<std::string> sha256;
  // The package's size as the catalogue declares it; absent (or 0) when it declares none.
  std::optional<std::uint64_t> size_bytes;
  // Not a command argument: how long the download may wait for a byte (tests shorten it).
  std::chrono::milliseconds stall_limit = platform::http::download_stall_limit;
  // Not a command argument: how much the install folder's disk has free (tests give a small one).
  platform::FreeSpaceReader free_space = platform::free_space_of;
};

// Every step that waits on the network or the disk (the download, the clean-up of leftovers,
// the extraction, the record) runs on the blocking pool; the calling task holds no runtime
// worker while one runs.
asio::awaitable<std::expected<settings::InstalledGameInfo, std::string>> download_package(
    desktop::EventEmitterPtr events, runtime::TaskRuntime& runtime, DownloadRequest request);

// The payload of `package-progress`.
std::string package_progress_payload(const std::string& app_id, std::uint64_t bytes_downloaded,
                                     std::uint64_t total_bytes, std::string_view stage, float percentage);

}  // namespace tovren::packages
