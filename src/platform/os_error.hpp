#pragma once
// The one way an operating-system failure becomes text: the system's message for the code,
// then " (os error N)", as every error text of the launcher shows it.

#include <cerrno>
#include <string>
#include <system_error>

namespace tovren::platform {

std::string os_error_text(int code);

// The text for the current errno.
inline std::string last_os_error_text() { return os_error_text(errno); }

inline std::string os_error_text(const std::error_code& ec) {
  return ec.category() == std::system_category() || ec.category() == std::generic_category()
             ? os_error_text(ec.value())
             : ec.message();
}

}  // namespace tovren::platform
