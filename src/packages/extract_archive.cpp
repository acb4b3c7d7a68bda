/*
 * Runs an unpack in stages: open the archive, plan from its directory, decide on a refusal, then
 * extract the planned items in order. One file descriptor serves all stages, while the zip
 * library's handle lives only until the plan is made. Errors carry a flag telling whether any
 * planned item had already taken effect, and the public functions wrap this with memory release or
 * reduce the failure to its text.
 */
#include "packages/extract_archive.hpp"

#include <fcntl.h>
#include <zip.h>

#include <memory>
#include <string>

#include "packages/extraction_plan.hpp"
#include "packages/ordered_extraction.hpp"
#include "packages/zip_errors.hpp"
#include "platform/memory_release.hpp"
#include "platform/os_error.hpp"
#include "platform/unique_fd.hpp"
#include "platform/zip_library.hpp"

namespace tovren::packages {
namespace {

namespace fs = std::filesystem;

struct ArchiveCloser {
  // Archives are created only after open_archive has obtained the library, so it is loaded by the
  // time this runs. Discarding closes the archive without writing changes.
  void operator()(zip_t* archive) const { platform::loaded_zip_library().discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

std::expected<Archive, std::string> open_archive(const std::string& path) {
  auto zip = platform::zip_library();
  if (!zip) return std::unexpected(zip.error());
  int error = 0;
  zip_t* archive = (*zip)->open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return std::unexpected(zip_error_text(error));
  return Archive(archive);
}

std::expected<void, UnpackFailure> extract(const fs::path& archive, const fs::path& target_dir,
                                           const FreeSpaceReader& free_space) {
  // For every failure before extraction begins: no planned item has taken effect, so the flag is
  // false.
  const auto untouched = [](std::string text) { return std::unexpected(UnpackFailure{std::move(text), false}); };
  platform::UniqueFd fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return untouched("Failed to open downloaded archive: " + platform::last_os_error_text());

  // The zip library opens the file already opened here, whatever happens to its path meanwhile.
  const std::string reopen_path = "/proc/self/fd/" + std::to_string(fd.get());
  auto zip = open_archive(reopen_path);
  if (!zip) return untouched("Invalid zip archive: " + zip.error());

  const Plan plan = plan_extraction(zip->get(), fd.get(), target_dir, archive);
  // The handle can go because the plan holds its own paths, offsets and sizes, and decoding reads
  // through fd. The descriptor must stay open until extract_in_order returns.
  zip.value().reset();
  if (auto refused = refusal_of(plan, free_space)) return untouched(std::move(*refused));

  auto outcome = extract_in_order(plan, fd.get());
  // Items take effect in plan order, so if item 3 fails, committed is 3 and the folder counts as
  // changed; if item 0 fails, it is 0.
  const bool changed = outcome.committed > 0;
  if (outcome.failure) return std::unexpected(UnpackFailure{std::move(*outcome.failure), changed});
  // Reported only after all items before the unreadable entry have been unpacked; a failure among
  // those items takes precedence.
  if (plan.final_error) return std::unexpected(UnpackFailure{*plan.final_error, changed});
  return {};
}

}  // namespace

std::expected<void, UnpackFailure> unpack_package(const fs::path& archive, const fs::path& target_dir,
                                                  const FreeSpaceReader& free_space) {
  auto result = extract(archive, target_dir, free_space);
  // The plan and the threads' buffers are gone by now; their pages go back to the system.
  platform::give_back_free_memory();
  return result;
}

std::expected<void, std::string> extract_package_archive(const fs::path& archive, const fs::path& target_dir,
                                                         const FreeSpaceReader& free_space) {
  auto result = unpack_package(archive, target_dir, free_space);
  if (!result) return std::unexpected(std::move(result.error().text));
  return {};
}

}  // namespace tovren::packages
