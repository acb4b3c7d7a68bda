#pragma once
// Replacing the running launcher with a new build: download beside the executable into a file
// created for it and held open, check that file through its descriptor (size, digest when the
// release has one, ELF kind and layout), swap the files by rename, start the new build with
// `--wait-pid <our pid>` and wait for its word that it started (start_confirmation.hpp). Any
// failure puts the previous launcher back. Quitting afterwards is the caller's step.

#include <asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/desktop/event_emitter.hpp"
#include "platform/file_download.hpp"
#include "runtime/task_runtime.hpp"
#include "updater/update_url.hpp"

namespace tovren::updater {

// The executable being replaced, the process that runs it and where its update may come from.
struct UpdateTarget {
  std::expected<std::filesystem::path, std::string> executable;
  std::uint32_t pid = 0;
  UpdateSource source{};
  // The program whose ELF class, byte order and machine the update must share: the one running.
  std::filesystem::path running_program = "/proc/self/exe";
  // How long the new build may take to say it started (tests shorten it).
  std::chrono::milliseconds start_limit = std::chrono::seconds(30);

  // This process: /proc/self/exe, our own pid and the deployment's hosts over https.
  static UpdateTarget running_launcher();
};

inline constexpr std::uint64_t MIN_UPDATE_FILE_SIZE = 1024;
// The most an update may hold, whatever its release or server says: many times the launcher's
// own size, far below what would fill a disk.
inline constexpr std::uint64_t MAX_UPDATE_FILE_SIZE = 1ull << 30;

// What to download: the release's address and, when the release record has them, the SHA-256
// of the file (64 hexadecimal digits, any case) and its size, which bounds the download.
struct UpdateRequest {
  std::string download_url;
  std::optional<std::string> sha256{};
  std::optional<std::uint64_t> size_bytes{};  // absent (or 0) when the release declares none
  // Not a command argument: how long the download may wait for a byte (tests shorten it).
  std::chrono::milliseconds stall_limit = platform::http::download_stall_limit;
  // Not a command argument: how much the launcher's disk has free (tests give a small one).
  platform::FreeSpaceReader free_space = platform::free_space_of;
};

// Download, checks, swap and relaunch, on the calling thread; `launcher-update-progress`
// events go to `events`. Success means the new build has said that it started.
std::expected<void, std::string> install_update_and_relaunch(desktop::EventEmitter& events,
                                                             const UpdateRequest& request,
                                                             const UpdateTarget& target);

// The above on the blocking pool, so the calling task holds no runtime worker meanwhile.
asio::awaitable<std::expected<void, std::string>> relaunch_with_update(desktop::EventEmitterPtr events,
                                                                       runtime::TaskRuntime& runtime,
                                                                       UpdateRequest request, UpdateTarget target);

std::string launcher_update_progress_payload(std::uint64_t bytes_downloaded, std::uint64_t total_bytes,
                                             std::string_view stage, float percentage);

}  // namespace tovren::updater
