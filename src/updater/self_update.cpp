#include "updater/self_update.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "json/writer.hpp"
#include "platform/download_progress.hpp"
#include "platform/file_download.hpp"
#include "platform/os_error.hpp"
#include "platform/process.hpp"
#include "platform/sha256.hpp"
#include "platform/unique_fd.hpp"
#include "updater/elf_header.hpp"
#include "updater/previous_instance.hpp"

namespace tovren::updater {
namespace {

namespace fs = std::filesystem;

void remove_quietly(const fs::path& path) { ::unlink(path.c_str()); }

bool rename_path(const fs::path& from, const fs::path& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

// Makes the renames themselves durable, so a crash right after the swap cannot bring back
// the old names.
void sync_folder(const fs::path& folder) {
  const platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

mode_t mode_of_running_build(const fs::path& executable) {
  struct stat info {};
  if (::stat(executable.c_str(), &info) == 0) return info.st_mode & 07777;
  return 0755;
}

struct Downloaded {
  platform::http::DownloadedFile counts;
  std::string head;
  std::string digest;  // empty when the release published none
};

std::expected<Downloaded, std::string> download_update(desktop::EventEmitter& events, const UpdateRequest& request,
                                                       const UpdateSource& source, bool hashed,
                                                       const fs::path& new_path, mode_t mode) {
  Downloaded downloaded;
  std::optional<platform::Sha256> hash;
  if (hashed) {
    auto created = platform::Sha256::create();
    if (!created) return std::unexpected("The update's checksum cannot be checked: " + created.error());
    hash.emplace(std::move(*created));
  }
  auto counts = platform::http::download_to_file({
      .url = request.download_url,
      // The address was checked; a redirect must not take the download anywhere else.
      .redirects = platform::http::Redirects::https_only,
      .check_redirect = [&source](std::string_view from,
                                  std::string_view to) { return check_update_redirect(from, to, source); },
      .file = new_path,
      .mode = mode,
      // The file is about to become the launcher: it must be on disk before the rename is.
      .flush_to_disk = platform::http::FlushToDisk::yes,
      .texts = {.create_failed = "Failed to create temporary update file: ",
                .write_failed = "Failed writing update file: ",
                .flush_failed = "Failed writing update file: "},
      .declared_size = request.size_bytes,
      .max_size = MAX_UPDATE_FILE_SIZE,
      .free_space = request.free_space,
      .stall_limit = request.stall_limit,
      .on_piece =
          [&downloaded, &hash](std::string_view piece) {
            if (downloaded.head.size() < elf_header_prefix_size) {
              downloaded.head += piece.substr(0, elf_header_prefix_size - downloaded.head.size());
            }
            if (hash) hash->update(piece);
          },
      .on_progress =
          [&events](std::uint64_t bytes_downloaded, std::uint64_t total_bytes) {
            events.emit("launcher-update-progress",
                        launcher_update_progress_payload(bytes_downloaded, total_bytes, "downloading",
                                                         platform::progress_percentage(bytes_downloaded, total_bytes)));
          },
  });
  if (!counts) return std::unexpected(std::move(counts.error()));
  downloaded.counts = *counts;
  if (hash) downloaded.digest = hash->hex_digest();
  return downloaded;
}

}  // namespace

UpdateTarget UpdateTarget::running_launcher() {
  return UpdateTarget{platform::current_executable_path(), platform::current_process_id(), UpdateSource::deployment()};
}

std::string launcher_update_progress_payload(std::uint64_t bytes_downloaded, std::uint64_t total_bytes,
                                             std::string_view stage, float percentage) {
  return json::write_compact(json::object({
      {"bytesDownloaded", bytes_downloaded},
      {"totalBytes", total_bytes},
      {"stage", stage},
      {"percentage", platform::percentage_value(percentage)},
      {"error", nullptr},
  }));
}

std::expected<void, std::string> install_update_and_relaunch(desktop::EventEmitter& events,
                                                             const UpdateRequest& request,
                                                             const UpdateTarget& target) {
  const std::string& download_url = request.download_url;
  if (!target.executable) {
    return std::unexpected("Could not determine current executable path: " + target.executable.error());
  }
  const fs::path& executable = *target.executable;
  const fs::path folder = executable.parent_path();
  if (folder.empty()) return std::unexpected("Could not determine executable parent directory");

  const fs::path new_path = sibling_path(executable, "new");
  remove_quietly(new_path);

  if (auto allowed = check_update_url(download_url, target.source); !allowed) return allowed;
  std::optional<std::string> digest;
  if (request.sha256 && !request.sha256->empty()) {
    digest = platform::normalised_hex_digest(*request.sha256);
    if (!digest) {
      return std::unexpected("Invalid update checksum: expected 64 hexadecimal digits of SHA-256, got \"" +
                             *request.sha256 + "\"");
    }
  }
  auto downloaded =
      download_update(events, request, target.source, digest.has_value(), new_path, mode_of_running_build(executable));
  if (!downloaded) return std::unexpected(std::move(downloaded.error()));

  if (downloaded->counts.bytes_downloaded < MIN_UPDATE_FILE_SIZE ||
      (downloaded->counts.total_bytes != 0 && downloaded->counts.bytes_downloaded != downloaded->counts.total_bytes)) {
    remove_quietly(new_path);
    return std::unexpected("Downloaded update file is incomplete (" +
                           std::to_string(downloaded->counts.bytes_downloaded) + " of " +
                           std::to_string(downloaded->counts.total_bytes) + " bytes).");
  }
  if (digest && downloaded->digest != *digest) {
    remove_quietly(new_path);
    return std::unexpected("Downloaded update file failed its integrity check (expected " + *digest + ", got " +
                           downloaded->digest + ").");
  }
  // A build for another architecture would be swapped in and then fail to start at all.
  auto own_header = read_header_prefix(target.running_program);
  auto fits = own_header ? check_update_header(downloaded->head, *own_header)
                         : std::expected<void, std::string>(std::unexpect, "The update cannot be checked: " + own_header.error());
  if (!fits) {
    remove_quietly(new_path);
    return fits;
  }

  events.emit("launcher-update-progress",
              launcher_update_progress_payload(downloaded->counts.bytes_downloaded, downloaded->counts.total_bytes,
                                               "restarting", 100.0f));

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
                                                                       UpdateRequest request, UpdateTarget target) {
  auto outcome = co_await runtime.run_blocking(
      [&events, &request, &target] { return install_update_and_relaunch(*events, request, target); });
  if (!outcome) co_return std::unexpected(std::move(outcome.error()));
  co_return std::move(*outcome);
}

}  // namespace tovren::updater
