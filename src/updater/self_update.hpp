#pragma once
// Replacing the running launcher with a new build: download beside the executable, check it,
// swap the files by rename (rolled back on failure) and start the new build with
// `--wait-pid <our pid>`. Quitting afterwards is the caller's step.

#include <asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "platform/desktop/event_emitter.hpp"
#include "runtime/task_runtime.hpp"
#include "updater/update_url.hpp"

namespace tovren::updater {

// The executable being replaced and the process that runs it.
struct UpdateTarget {
  std::expected<std::filesystem::path, std::string> executable;
  std::uint32_t pid = 0;
  PlainHttp plain_http = PlainHttp::refused;

  // This process: /proc/self/exe and our own pid; plain http is refused.
  static UpdateTarget running_launcher();
};

inline constexpr std::uint64_t MIN_UPDATE_FILE_SIZE = 1024;

// Download, checks, swap and relaunch, on the calling thread; `launcher-update-progress`
// events go to `events`. Success means the new build has been started.
std::expected<void, std::string> install_update_and_relaunch(desktop::EventEmitter& events,
                                                             const std::string& download_url,
                                                             const UpdateTarget& target);

// The above on the blocking pool, so the calling task holds no runtime worker meanwhile.
asio::awaitable<std::expected<void, std::string>> relaunch_with_update(desktop::EventEmitterPtr events,
                                                                       runtime::TaskRuntime& runtime,
                                                                       std::string download_url, UpdateTarget target);

std::string launcher_update_progress_payload(std::uint64_t bytes_downloaded, std::uint64_t total_bytes,
                                             std::string_view stage, float percentage);

}  // namespace tovren::updater
