/*
 * Wraps dlopen and words the errors for libraries opened at run time.
 */
#include "platform/shared_library.hpp"

namespace tovren::platform {

std::expected<void*, std::string> open_shared_library(const char* soname, std::string_view what) {
  // RTLD_NOW makes an unresolved symbol fail here instead of at some later call; RTLD_LOCAL keeps
  // the library's symbols from serving other libraries' lookups.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return std::unexpected("the " + std::string(what) + " could not be loaded: " + (why != nullptr ? why : soname));
  }
  return handle;
}

std::string missing_function_text(const char* soname, std::string_view what) {
  return "the " + std::string(what) + " " + soname + " lacks a function this build needs";
}

}  // namespace tovren::platform
