#pragma once
// libzip, and with it libcrypto and libbz2, is opened at the first package it reads instead of at
// start: a launcher at idle never maps them.

#include <zip.h>

#include <expected>
#include <string>

namespace tovren::platform {

struct ZipLibrary {
  decltype(&::zip_open) open;
  decltype(&::zip_discard) discard;
  decltype(&::zip_get_num_entries) get_num_entries;
  decltype(&::zip_get_error) get_error;
  decltype(&::zip_stat_init) stat_init;
  decltype(&::zip_stat_index) stat_index;
  decltype(&::zip_file_get_external_attributes) file_get_external_attributes;
  decltype(&::zip_error_init_with_code) error_init_with_code;
  decltype(&::zip_error_fini) error_fini;
  decltype(&::zip_error_code_zip) error_code_zip;
  decltype(&::zip_error_code_system) error_code_system;
  decltype(&::zip_error_system_type) error_system_type;
  decltype(&::zip_error_strerror) error_strerror;
};

// The library, loaded on the first call (thread-safe), or why it could not be loaded; a failure
// is answered the same way by every later call.
std::expected<const ZipLibrary*, std::string> zip_library();

// The library for code that runs only once zip_library() has answered with it.
const ZipLibrary& loaded_zip_library();

}  // namespace tovren::platform
