#pragma once
// Libraries the launcher opens at their first use rather than at start, so that an idle launcher
// never maps them. Each stays open for the process's life.

#include <dlfcn.h>

#include <expected>
#include <string>
#include <string_view>

namespace tovren::platform {

// The opened library, or "the <what> could not be loaded: <why>".
std::expected<void*, std::string> open_shared_library(const char* soname, std::string_view what);

// "the <what> <soname> lacks a function this build needs", for a resolve that failed.
std::string missing_function_text(const char* soname, std::string_view what);

// Points `slot` at the library's function `name`; false when it has none.
template <typename Function>
bool resolve(void* handle, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(::dlsym(handle, name));
  return slot != nullptr;
}

}  // namespace tovren::platform
