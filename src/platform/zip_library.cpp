/*
 * Fills one table of libzip functions on first use and shares it for the rest of the process.
 * zip_library is the way in that can report failure. loaded_zip_library skips the check and is
 * meant for code reached only after zip_library has succeeded.
 */
#include "platform/zip_library.hpp"

#include "platform/shared_library.hpp"

namespace tovren::platform {
namespace {

// The library's name as the ABI of the headers we build against gives it.
constexpr char kZipSoname[] = "libzip.so.4";

std::expected<ZipLibrary, std::string> load() {
  auto opened = open_shared_library(kZipSoname, "Zip library");
  if (!opened) return std::unexpected(opened.error());
  void* handle = *opened;
  ZipLibrary zip{};
  // One missing function rejects the whole table, so users of it never meet a null slot.
  const bool complete = resolve(handle, "zip_open", zip.open) && resolve(handle, "zip_discard", zip.discard) &&
                        resolve(handle, "zip_get_num_entries", zip.get_num_entries) &&
                        resolve(handle, "zip_get_error", zip.get_error) && resolve(handle, "zip_stat_init", zip.stat_init) &&
                        resolve(handle, "zip_stat_index", zip.stat_index) &&
                        resolve(handle, "zip_file_get_external_attributes", zip.file_get_external_attributes) &&
                        resolve(handle, "zip_error_init_with_code", zip.error_init_with_code) &&
                        resolve(handle, "zip_error_fini", zip.error_fini) && resolve(handle, "zip_error_code_zip", zip.error_code_zip) &&
                        resolve(handle, "zip_error_code_system", zip.error_code_system) &&
                        resolve(handle, "zip_error_system_type", zip.error_system_type) &&
                        resolve(handle, "zip_error_strerror", zip.error_strerror);
  if (!complete) return std::unexpected(missing_function_text(kZipSoname, "Zip library"));
  return zip;
}

}  // namespace

std::expected<const ZipLibrary*, std::string> zip_library() {
  // Kept for the process's life.
  static const std::expected<ZipLibrary, std::string> loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  // Points into the static result, so callers may keep the pointer.
  return &*loaded;
}

// Undefined behaviour if the load failed, as the result is dereferenced unchecked. After one
// success it stays valid, since the cached result does not change.
const ZipLibrary& loaded_zip_library() { return **zip_library(); }

}  // namespace tovren::platform
