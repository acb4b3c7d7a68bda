#include "packages/zip_errors.hpp"

#include "platform/os_error.hpp"
#include "platform/zip_library.hpp"

namespace tovren::packages {

std::string invalid_archive_text(std::string_view detail) {
  return "invalid Zip archive: " + std::string(detail);
}

std::string zip_error_text(zip_error_t* error) {
  const auto& zip = platform::loaded_zip_library();
  switch (zip.error_code_zip(error)) {
    case ZIP_ER_COMPNOTSUPP:
      return std::string(unsupported_method_text);
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
      return std::string(encrypted_entry_text);
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
    case ZIP_ER_MEMORY:
      if (zip.error_system_type(error) == ZIP_ET_SYS && zip.error_code_system(error) != 0) {
        return "i/o error: " + platform::os_error_text(zip.error_code_system(error));
      }
      return "i/o error: " + std::string(zip.error_strerror(error));
    default:
      return invalid_archive_text(zip.error_strerror(error));
  }
}

std::string zip_error_text(int libzip_code) {
  const auto& zip = platform::loaded_zip_library();
  zip_error_t error;
  zip.error_init_with_code(&error, libzip_code);
  std::string text = zip_error_text(&error);
  zip.error_fini(&error);
  return text;
}

}  // namespace tovren::packages
