#include "updater/self_update.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "json/writer.hpp"
#include "packages/download_progress.hpp"
#include "platform/http_client.hpp"
#include "platform/os_error.hpp"
#include "platform/process.hpp"
#include "updater/previous_instance.hpp"

namespace tovren::updater {
namespace {

namespace fs = std::filesystem;
using packages::progress_percentage;

constexpr std::string_view elf_magic =
    "\x7f"
    "ELF";

void remove_quietly(const fs::path& path) { ::unlink(path.c_str()); }

bool rename_path(const fs::path& from, const fs::path& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

// Makes the renames themselves durable, so a crash right after the swap cannot bring back
// the old names.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

mode_t mode_of_running_build(const fs::path& executable) {
  struct stat info {};
  if (::stat(executable.c_str(), &info) == 0) return info.st_mode & 07777;
  return 0755;
}

struct Downloaded {
  std::uint64_t bytes_downloaded = 0;
  std::uint64_t total_bytes = 0;
  std::string head;
};

std::expected<Downloaded, std::string> download_update(desktop::EventEmitter& events, const std::string& url,
                                                       const fs::path& new_path, mode_t mode) {
  // The address was checked to be https; a redirect must not take the download elsewhere.
  auto response = platform::http::get(url, platform::http::Redirects::https_only);
  if (!response) return std::unexpected("Network request failed: " + response.error());
  auto& body = **response;
  if (body.status() < 200 || body.status() > 299) {
    return std::unexpected("Download failed with HTTP status: " + platform::http::download_status_text(body.status()));
  }

  Downloaded downloaded;
  downloaded.total_bytes = body.content_length().value_or(0);
  const int fd = ::open(new_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
  if (fd < 0 || ::fchmod(fd, mode) != 0) {
    const std::string error = platform::last_os_error_text();
    if (fd >= 0) ::close(fd);
    return std::unexpected("Failed to create temporary update file: " + error);
  }

  packages::ProgressThrottle throttle(downloaded.total_bytes);
  for (;;) {
    auto chunk = body.next_chunk();
    if (!chunk) {
      ::close(fd);
      remove_quietly(new_path);
      return std::unexpected("Error during streaming: " + chunk.error());
    }
    if (!*chunk) break;
    std::string_view bytes = **chunk;
    if (downloaded.head.size() < elf_magic.size()) {
      downloaded.head += bytes.substr(0, elf_magic.size() - downloaded.head.size());
    }
    downloaded.bytes_downloaded += bytes.size();
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) {
        const std::string error = platform::last_os_error_text();
        ::close(fd);
        return std::unexpected("Failed writing update file: " + error);
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (throttle.due(downloaded.bytes_downloaded)) {
      events.emit(
          "launcher-update-progress",
          launcher_update_progress_payload(downloaded.bytes_downloaded, downloaded.total_bytes, "downloading",
                                           progress_percentage(downloaded.bytes_downloaded, downloaded.total_bytes)));
    }
  }
  // The file is about to become the launcher: it must be on disk before the rename is.
  if (::fsync(fd) != 0) {
    const std::string error = platform::last_os_error_text();
    ::close(fd);
    return std::unexpected("Failed writing update file: " + error);
  }
  ::close(fd);
  return downloaded;
}

}  // namespace

UpdateTarget UpdateTarget::running_launcher() {
  return UpdateTarget{platform::current_executable_path(), platform::current_process_id(), PlainHttp::refused};
}

std::string launcher_update_progress_payload(std::uint64_t bytes_downloaded, std::uint64_t total_bytes,
                                             std::string_view stage, float percentage) {
  return json::write_compact(json::object({
      {"bytesDownloaded", bytes_downloaded},
      {"totalBytes", total_bytes},
      {"stage", stage},
      {"percentage", packages::percentage_value(percentage)},
      {"error", nullptr},
  }));
}

std::expected<void, std::string> install_update_and_relaunch(desktop::EventEmitter& events,
                                                             const std::string& download_url,
                                                             const UpdateTarget& target) {
  if (!target.executable) {
    return std::unexpected("Could not determine current executable path: " + target.executable.error());
  }
  const fs::path& executable = *target.executable;
  const fs::path folder = executable.parent_path();
  if (folder.empty()) return std::unexpected("Could not determine executable parent directory");

  const fs::path new_path = sibling_path(executable, "new");
  remove_quietly(new_path);

  if (auto allowed = check_update_url(download_url, target.plain_http); !allowed) return allowed;
  auto downloaded = download_update(events, download_url, new_path, mode_of_running_build(executable));
  if (!downloaded) return std::unexpected(std::move(downloaded.error()));

  if (downloaded->bytes_downloaded < MIN_UPDATE_FILE_SIZE ||
      (downloaded->total_bytes != 0 && downloaded->bytes_downloaded != downloaded->total_bytes)) {
    remove_quietly(new_path);
    return std::unexpected("Downloaded update file is incomplete (" + std::to_string(downloaded->bytes_downloaded) +
                           " of " + std::to_string(downloaded->total_bytes) + " bytes).");
  }
  if (downloaded->head != elf_magic) {
    remove_quietly(new_path);
    return std::unexpected(std::string("Downloaded update file is not a valid Linux executable (missing ELF header)."));
  }

  events.emit(
      "launcher-update-progress",
      launcher_update_progress_payload(downloaded->bytes_downloaded, downloaded->total_bytes, "restarting", 100.0f));

  const fs::path old_path = sibling_path(executable, "old");
  remove_quietly(old_path);
  if (!rename_path(executable, old_path)) {
    return std::unexpected("Failed to move current executable aside: " + platform::last_os_error_text());
  }
  if (!rename_path(new_path, executable)) {
    const std::string error = platform::last_os_error_text();
    rename_path(old_path, executable);
    return std::unexpected("Failed to activate new executable: " + error);
  }
  sync_folder(folder);

  platform::ProcessSpec spec;
  spec.program = executable.string();
  spec.args = {"--wait-pid", std::to_string(target.pid)};
  spec.working_dir = folder;
  spec.new_process_group = true;
  auto child = platform::spawn(spec);
  if (!child) {
    rename_path(executable, new_path);
    rename_path(old_path, executable);
    sync_folder(folder);
    return std::unexpected("Failed to relaunch updated executable: " + child.error());
  }
  return {};
}

asio::awaitable<std::expected<void, std::string>> relaunch_with_update(desktop::EventEmitterPtr events,
                                                                       runtime::TaskRuntime& runtime,
                                                                       std::string download_url, UpdateTarget target) {
  auto outcome = co_await runtime.run_blocking(
      [&events, &download_url, &target] { return install_update_and_relaunch(*events, download_url, target); });
  if (!outcome) co_return std::unexpected(std::move(outcome.error()));
  co_return std::move(*outcome);
}

}  // namespace tovren::updater
