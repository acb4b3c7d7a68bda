#include "packages/download_package.hpp"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <utility>

#include "json/writer.hpp"
#include "packages/executable_path.hpp"
#include "packages/extract_archive.hpp"
#include "packages/install_claim.hpp"
#include "packages/output_file.hpp"
#include "packages/package_source.hpp"
#include "platform/download_progress.hpp"
#include "platform/file_download.hpp"
#include "platform/os_error.hpp"
#include "platform/sha256.hpp"
#include "platform/whole_file.hpp"
#include "settings/store.hpp"
#include "settings/timestamp.hpp"

namespace tovren::packages {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view archive_file_name = ".temp_download.zip";

// The expected digest in lower case, none when no checksum was given, or the error text.
std::expected<std::optional<std::string>, std::string> expected_digest(const std::optional<std::string>& sha256) {
  if (!sha256 || sha256->empty()) return std::nullopt;
  auto digest = platform::normalised_hex_digest(*sha256);
  if (!digest) {
    return std::unexpected("Invalid package checksum: expected 64 hexadecimal digits of SHA-256, got \"" + *sha256 +
                           "\"");
  }
  return digest;
}

void remove_quietly(const fs::path& path) { ::unlink(path.c_str()); }

// Steps from the request to a complete archive on disk; blocking.
std::expected<platform::http::DownloadedFile, std::string> fetch_package(desktop::EventEmitter& events,
                                                                         const DownloadRequest& request,
                                                                         const fs::path& archive,
                                                                         const std::optional<std::string>& digest) {
  std::optional<platform::Sha256> hash;
  if (digest) {
    auto created = platform::Sha256::create();
    if (!created) return std::unexpected("The package's checksum cannot be checked: " + created.error());
    hash.emplace(std::move(*created));
  }
  auto fetched = platform::http::download_to_file({
      .url = request.url,
      .check_redirect = check_package_redirect,
      .file = archive,
      .texts = {.create_failed = "Failed to create temporary archive file: ",
                .write_failed = "Failed writing download to disk: ",
                .flush_failed = "Failed flushing download to disk: "},
      .declared_size = request.size_bytes,
      .free_space = request.free_space,
      .stall_limit = request.stall_limit,
      .on_piece =
          [&hash](std::string_view piece) {
            if (hash) hash->update(piece);
          },
      .on_progress =
          [&events, &request](std::uint64_t bytes_downloaded, std::uint64_t total_bytes) {
            events.emit("package-progress",
                        package_progress_payload(request.app_id, bytes_downloaded, total_bytes, "downloading",
                                                 platform::progress_percentage(bytes_downloaded, total_bytes)));
          },
  });
  if (!fetched) return fetched;

  if (hash) {
    const std::string actual = hash->hex_digest();
    if (actual != *digest) {
      remove_quietly(archive);
      return std::unexpected("Downloaded package failed its integrity check (expected " + *digest + ", got " + actual +
                             ").");
    }
  }
  return fetched;
}

// Leftovers of an earlier run that was killed or crashed go first, so they neither pile up
// across reinstalls nor take the room the new build needs.
std::expected<void, std::string> prepare_install_dir(const std::string& install_dir, const fs::path& archive) {
  if (!install_dir.empty()) {
    std::error_code ec;
    fs::create_directories(install_dir, ec);
    if (ec) return std::unexpected("Failed to create install dir: " + platform::os_error_text(ec));
    // An empty folder means the launcher's own working folder, which is not walked.
    remove_stale_parts(install_dir);
    platform::remove_stale_temporaries(install_dir);
  }
  remove_quietly(archive);
  return {};
}

// A folder whose record names another title holds that title's files: installing there would
// replace them, so it is refused and the folder is left as it is.
std::expected<void, std::string> check_folder_holds_no_other_title(const DownloadRequest& request) {
  if (request.install_dir.empty()) return {};
  const auto existing = settings::read_installed_info(request.install_dir);
  if (!existing || existing->app_id.empty() || existing->app_id == request.app_id) return {};
  return std::unexpected(other_title_in_folder_text(request.app_id, request.install_dir, existing->app_id));
}

// An install over an earlier one replaces its files one by one. Until it is done the record
// says the folder holds that build no longer whole, so neither a failure nor a kill midway leaves
// a record of a complete install; when nothing was replaced the record goes back as it was.
std::expected<void, std::string> unpack_over_earlier_install(const DownloadRequest& request, const fs::path& archive) {
  const fs::path folder(request.install_dir);
  const auto earlier = settings::read_installed_info(request.install_dir);
  if (!earlier) {
    auto unpacked = unpack_package(archive, folder);
    if (!unpacked) return std::unexpected(std::move(unpacked.error().text));
    return {};
  }

  settings::InstalledGameInfo marked = *earlier;
  marked.incomplete = "Installing version " + request.version + " did not finish.";
  if (auto written = settings::write_installed_info(request.install_dir, marked); !written) {
    return std::unexpected("Failed to write installed.json: " + written.error());
  }
  auto unpacked = unpack_package(archive, folder);
  if (unpacked) return {};
  if (unpacked.error().changed_folder) {
    marked.incomplete = "Installing version " + request.version + " did not finish: " + unpacked.error().text;
    (void)settings::write_installed_info(request.install_dir, marked);
  } else {
    (void)settings::write_installed_info(request.install_dir, *earlier);
  }
  return std::unexpected(std::move(unpacked.error().text));
}

}  // namespace

std::string package_progress_payload(const std::string& app_id, std::uint64_t bytes_downloaded,
                                     std::uint64_t total_bytes, std::string_view stage, float percentage) {
  return json::write_compact(json::object({
      {"appId", app_id},
      {"bytesDownloaded", bytes_downloaded},
      {"totalBytes", total_bytes},
      {"stage", stage},
      {"percentage", platform::percentage_value(percentage)},
      {"error", nullptr},
  }));
}

// g++ 12 pairs asio's recycling frame allocator with the wrong delete on this coroutine and
// warns; the allocation and release do match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
asio::awaitable<std::expected<settings::InstalledGameInfo, std::string>> download_package(
    desktop::EventEmitterPtr events, runtime::TaskRuntime& runtime, DownloadRequest request) {
  auto digest = expected_digest(request.sha256);
  if (!digest) co_return std::unexpected(std::move(digest.error()));
  // What the catalogue entry and the address say is checked before anything is written.
  if (auto inside = check_executable_rel_path(request.executable_rel_path); !inside) {
    co_return std::unexpected(std::move(inside.error()));
  }
  if (auto source = check_package_url(request.url); !source) co_return std::unexpected(std::move(source.error()));
  // Held until this frame ends, however it ends; a second install would share the folder.
  auto claim = InstallClaim::take(request.app_id, request.install_dir);
  if (!claim) co_return std::unexpected(std::move(claim.error()));

  const fs::path archive = fs::path(request.install_dir) / archive_file_name;
  auto fetched = co_await runtime.run_blocking([&]() -> std::expected<platform::http::DownloadedFile, std::string> {
    if (auto free = check_folder_holds_no_other_title(request); !free) return std::unexpected(std::move(free.error()));
    if (auto prepared = prepare_install_dir(request.install_dir, archive); !prepared) {
      return std::unexpected(std::move(prepared.error()));
    }
    return fetch_package(*events, request, archive, *digest);
  });
  if (!fetched) co_return std::unexpected(std::move(fetched.error()));
  if (!*fetched) co_return std::unexpected(std::move(fetched->error()));
  const platform::http::DownloadedFile counts = **fetched;

  events->emit("package-progress", package_progress_payload(request.app_id, counts.bytes_downloaded, counts.total_bytes,
                                                            "extracting", 100.0f));

  auto extracted = co_await runtime.run_blocking([&archive, &request] {
    auto result = unpack_over_earlier_install(request, archive);
    remove_quietly(archive);
    return result;
  });
  if (!extracted) {
    co_await runtime.run_blocking([&archive] { remove_quietly(archive); });
    co_return std::unexpected(std::move(extracted.error()));
  }
  if (!*extracted) co_return std::unexpected(std::move(extracted->error()));

  settings::InstalledGameInfo record{
      .app_id = request.app_id,
      .channel = request.channel,
      .version = request.version,
      .build_number = request.build_number,
      .install_dir = request.install_dir,
      .executable_path = (fs::path(request.install_dir) / request.executable_rel_path).string(),
      .installed_at = settings::utc_timestamp_now(),
      .incomplete = std::nullopt,
  };
  // The page takes a successful reply as a finished install; one whose record is missing
  // would be gone from the library after the next start.
  auto written =
      co_await runtime.run_blocking([&request, &record] { return settings::write_installed_info(request.install_dir, record); });
  if (!written) co_return std::unexpected(std::move(written.error()));
  if (!*written) co_return std::unexpected("Failed to write installed.json: " + written->error());

  events->emit("package-progress", package_progress_payload(request.app_id, counts.bytes_downloaded, counts.total_bytes,
                                                            "finished", 100.0f));
  co_return record;
}
#pragma GCC diagnostic pop

}  // namespace tovren::packages
