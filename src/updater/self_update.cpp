/*
 * Replaces the launcher's executable with a downloaded build, starts that build and undoes the
 * swap when it does not report its start. The blocking function works in a fixed order: clear the
 * new name, check the address and checksum text, download, check the bytes, rename twice, spawn,
 * wait. A read-only descriptor on the download stays open through all of this, and the names are
 * compared with it before and after the renames. Errors travel back as text; the coroutine at the
 * end moves the same work to the blocking pool.
 */
#include "updater/self_update.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
#include "updater/start_confirmation.hpp"

namespace tovren::updater {
namespace {

namespace fs = std::filesystem;

// The result is ignored because a missing file is the usual case when a name is cleared before
// use.
void remove_quietly(const fs::path& path) { ::unlink(path.c_str()); }

// On one file system a rename replaces an existing target in a single step. On failure errno holds
// the reason, so callers must read it before their next system call.
bool rename_path(const fs::path& from, const fs::path& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

// Makes the renames themselves durable, so a crash right after the swap cannot bring back
// the old names.
void sync_folder(const fs::path& folder) {
  // A folder's entries are flushed by calling fsync on a descriptor of the folder itself. A
  // failure is ignored, since the renames have already taken effect by then.
  const platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// The update takes over the permission bits of the file it replaces, so a launcher with mode 0750
// gets an update with 0750. When the file cannot be examined, 0755 is used.
mode_t mode_of_running_build(const fs::path& executable) {
  struct stat info {};
  if (::stat(executable.c_str(), &info) == 0) return info.st_mode & 07777;
  return 0755;
}

// Whether `path` names the file open as `fd`: nothing has been put in its place.
bool names_file(const fs::path& path, int fd) {
  // lstat does not follow a symbolic link, so a link at the name does not count as the file, even
  // when it points to it.
  struct stat named {};
  struct stat held {};
  // Inode numbers are unique only within one device, so both must match. The open descriptor keeps
  // the inode from being freed and its number reused, which makes the comparison reliable.
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

// Removes the download only while the name is still its own.
void remove_if_ours(const fs::path& path, int fd) {
  if (names_file(path, fd)) remove_quietly(path);
}

std::string replaced_text(const fs::path& path) {
  return "The update file \"" + path.string() +
         "\" was replaced by another file during the update, so the update was not installed.";
}

// The download in a file created here and held open from its creation on; every check below
// reads this descriptor, never the name.
struct Downloaded {
  // The byte counts reported by the download, which check_download compares with the size on disk.
  platform::http::DownloadedFile counts;
  platform::UniqueFd file;  // read-only: a program open for writing cannot be started
};

// Creates the file, downloads into it and returns a read-only descriptor on it. The writing
// descriptor closes when this function returns, before the caller starts the program. Failures
// after creation remove the file if the name still leads to it.
std::expected<Downloaded, std::string> download_update(desktop::EventEmitter& events, const UpdateRequest& request,
                                                       const UpdateSource& source, const fs::path& new_path,
                                                       mode_t mode) {
  // O_EXCL: whatever stands at the name now was put there by someone else after it was cleared.
  platform::UniqueFd writer(::open(new_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0700));
  if (!writer.valid()) return std::unexpected("Failed to create temporary update file: " + platform::last_os_error_text());
  // The mode given to open is reduced by the process's umask, while fchmod sets the bits exactly.
  if (::fchmod(writer.get(), mode) != 0) {
    // The error text is taken first because the clean-up makes system calls that can overwrite
    // errno.
    const std::string error = platform::last_os_error_text();
    remove_if_ours(new_path, writer.get());
    return std::unexpected("Failed to create temporary update file: " + error);
  }
  auto counts = platform::http::download_to_file({
      .url = request.download_url,
      // The address was checked; a redirect must not take the download anywhere else.
      .redirects = platform::http::Redirects::https_only,
      .check_redirect = [&source](std::string_view from,
                                  std::string_view to) { return check_update_redirect(from, to, source); },
      .file = new_path,
      .into_fd = writer.get(),
      // The file is about to become the launcher: it must be on disk before the rename is.
      .flush_to_disk = platform::http::FlushToDisk::yes,
      .texts = {.create_failed = "Failed to create temporary update file: ",
                .write_failed = "Failed writing update file: ",
                .flush_failed = "Failed writing update file: "},
      .declared_size = request.size_bytes,
      .max_size = MAX_UPDATE_FILE_SIZE,
      .free_space = request.free_space,
      .stall_limit = request.stall_limit,
      .on_progress =
          [&events](std::uint64_t bytes_downloaded, std::uint64_t total_bytes) {
            events.emit("launcher-update-progress",
                        launcher_update_progress_payload(bytes_downloaded, total_bytes, "downloading",
                                                         platform::progress_percentage(bytes_downloaded, total_bytes)));
          },
  });
  if (!counts) {
    remove_if_ours(new_path, writer.get());
    return std::unexpected(std::move(counts.error()));
  }
  // The same file, read-only, through the descriptor rather than the name.
  const std::string self = "/proc/self/fd/" + std::to_string(writer.get());
  // Opening the /proc entry creates a separate read-only open of the same inode. A dup of the
  // writer would still be open for writing.
  platform::UniqueFd reader(::open(self.c_str(), O_RDONLY | O_CLOEXEC));
  if (!reader.valid()) {
    const std::string error = platform::last_os_error_text();
    remove_if_ours(new_path, writer.get());
    return std::unexpected("Failed writing update file: " + error);
  }
  return Downloaded{*counts, std::move(reader)};
}

// Hashes the file in blocks of up to 262144 bytes. A file of 600000 bytes can arrive as 262144,
// 262144 and 75712, followed by a read of 0 that ends the loop.
std::expected<std::string, std::string> digest_of(int fd) {
  auto hash = platform::Sha256::create();
  if (!hash) return std::unexpected("The update's checksum cannot be checked: " + hash.error());
  std::string buffer(256u << 10, '\0');
  for (std::uint64_t offset = 0;;) {
    // pread takes its own offset and leaves the descriptor's position alone, so the digest and
    // header checks can share one descriptor in any order. Short reads are fine, as the offset
    // advances by what was actually read.
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected("Downloaded update file cannot be read: " + platform::last_os_error_text());
    if (got == 0) break;
    hash->update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    offset += static_cast<std::uint64_t>(got);
  }
  return hash->hex_digest();
}

// A file shorter than the prefix gives a shorter string, and a failed read gives an empty one; the
// header check receives whatever was read.
std::string head_of(int fd) {
  std::string head(elf_header_prefix_size, '\0');
  const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
  head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return head;
}

// The checks, all on the file that is to become the launcher.
std::expected<void, std::string> check_download(const Downloaded& downloaded, const std::optional<std::string>& digest,
                                                const UpdateTarget& target) {
  const int fd = downloaded.file.get();
  struct stat info {};
  // A failed fstat counts as size 0, which cannot equal a download of at least 1024 bytes, so it
  // is refused below.
  const std::uint64_t on_disk = ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  const auto& counts = downloaded.counts;
  // Three conditions must hold: the minimum size, agreement with the disk, and agreement with the
  // announced total unless that is 0. So 5000 of 5000 bytes passes, 5000 of 8000 fails, and 500 of
  // 500 fails for being under 1024.
  if (counts.bytes_downloaded < MIN_UPDATE_FILE_SIZE || on_disk != counts.bytes_downloaded ||
      (counts.total_bytes != 0 && counts.bytes_downloaded != counts.total_bytes)) {
    return std::unexpected("Downloaded update file is incomplete (" + std::to_string(counts.bytes_downloaded) +
                           " of " + std::to_string(counts.total_bytes) + " bytes).");
  }
  if (digest) {
    auto actual = digest_of(fd);
    if (!actual) return std::unexpected(std::move(actual.error()));
    // This is a plain text comparison, which relies on install_update_and_relaunch having
    // normalised the expected digest beforehand.
    if (*actual != *digest) {
      return std::unexpected("Downloaded update file failed its integrity check (expected " + *digest + ", got " +
                             *actual + ").");
    }
  }
  // A build for another architecture would be swapped in and then fail to start at all.
  auto own_header = read_header_prefix(target.running_program);
  if (!own_header) return std::unexpected("The update cannot be checked: " + own_header.error());
  if (auto fits = check_update_header(head_of(fd), *own_header); !fits) return fits;
  return check_elf_layout(fd);
}

}  // namespace

// A failure to find the executable's path is stored in the target and reported when an
// installation is attempted.
UpdateTarget UpdateTarget::running_launcher() {
  return UpdateTarget{platform::current_executable_path(), platform::current_process_id(), UpdateSource::deployment()};
}

// The error field is null in every payload built here; failures reach the caller through the
// returned result instead.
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
  // The target may carry an error in place of a path, and everything below derives its file names
  // from that path.
  if (!target.executable) {
    return std::unexpected("Could not determine current executable path: " + target.executable.error());
  }
  const fs::path& executable = *target.executable;
  const fs::path folder = executable.parent_path();
  if (folder.empty()) return std::unexpected("Could not determine executable parent directory");

  const fs::path new_path = sibling_path(executable, "new");
  // A leftover from an earlier attempt must go first, because the download creates this name with
  // O_EXCL and would fail if it existed.
  remove_quietly(new_path);

  if (auto allowed = check_update_url(download_url, target.source); !allowed) return allowed;
  std::optional<std::string> digest;
  if (request.sha256 && !request.sha256->empty()) {
    // A malformed checksum ends the update here, before any download, instead of being treated as
    // absent.
    digest = platform::normalised_hex_digest(*request.sha256);
    if (!digest) {
      return std::unexpected("Invalid update checksum: expected 64 hexadecimal digits of SHA-256, got \"" +
                             *request.sha256 + "\"");
    }
  }
  auto downloaded = download_update(events, request, target.source, new_path, mode_of_running_build(executable));
  if (!downloaded) return std::unexpected(std::move(downloaded.error()));
  const int held = downloaded->file.get();
  if (auto checked = check_download(*downloaded, digest, target); !checked) {
    remove_if_ours(new_path, held);
    return checked;
  }
  // Nothing is removed on this path, because the name now belongs to some other file.
  if (!names_file(new_path, held)) return std::unexpected(replaced_text(new_path));

  events.emit("launcher-update-progress",
              launcher_update_progress_payload(downloaded->counts.bytes_downloaded, downloaded->counts.total_bytes,
                                               "restarting", 100.0f));

  const fs::path old_path = sibling_path(executable, "old");
  remove_quietly(old_path);
  // Renaming a running program is allowed on Linux, since the process keeps its inode. Until the
  // next rename succeeds, no file stands at the launcher's name.
  if (!rename_path(executable, old_path)) {
    return std::unexpected("Failed to move current executable aside: " + platform::last_os_error_text());
  }
  if (!rename_path(new_path, executable)) {
    // The reason is saved before the restoring rename, which could overwrite errno.
    const std::string error = platform::last_os_error_text();
    rename_path(old_path, executable);
    return std::unexpected("Failed to activate new executable: " + error);
  }
  // A file put at the new name between the check above and the rename is not started: the
  // previous launcher takes its place again.
  if (!names_file(executable, held)) {
    rename_path(old_path, executable);
    sync_folder(folder);
    return std::unexpected(replaced_text(new_path));
  }
  sync_folder(folder);
  // Undoes the swap in reverse: the new build returns to the ".new" name, then the previous
  // launcher regains its own. The build left at ".new" is cleared by the next attempt.
  const auto roll_back = [&] {
    rename_path(executable, new_path);
    rename_path(old_path, executable);
    sync_folder(folder);
  };

  platform::ProcessSpec spec;
  spec.program = executable.string();
  // The new build is told to wait for this process, which is still running and must stay alive to
  // judge the start and roll back if needed.
  spec.args = {"--wait-pid", std::to_string(target.pid)};
  spec.working_dir = folder;
  spec.env = {{std::string(confirm_start_variable), "1"}};
  // await_start listens on this pipe, and the environment variable above is what makes
  // confirm_start write to it. Without either one, a healthy build would be stopped at the limit.
  spec.stdout_mode = platform::Stdio::pipe;
  // A separate group keeps signals meant for the old launcher's group, such as Ctrl+C in a
  // terminal, from reaching the new build.
  spec.new_process_group = true;
  auto child = platform::spawn(spec);
  if (!child) {
    roll_back();
    return std::unexpected("Failed to relaunch updated executable: " + child.error());
  }
  if (auto started = await_start(*child, target.start_limit); !started) {
    roll_back();
    return std::unexpected("The updated launcher did not start: " + started.error() +
                           ". The previous launcher was restored and keeps running.");
  }
  return {};
}

asio::awaitable<std::expected<void, std::string>> relaunch_with_update(desktop::EventEmitterPtr events,
                                                                       runtime::TaskRuntime& runtime,
                                                                       UpdateRequest request, UpdateTarget target) {
  // Capturing by reference is valid because the parameters live in the coroutine's frame, which
  // stays suspended until the blocking call is done.
  auto outcome = co_await runtime.run_blocking(
      [&events, &request, &target] { return install_update_and_relaunch(*events, request, target); });
  // Two results are nested here: the outer error means the blocking call itself failed, while the
  // inner value is the outcome of the installation.
  if (!outcome) co_return std::unexpected(std::move(outcome.error()));
  co_return std::move(*outcome);
}

}  // namespace tovren::updater
