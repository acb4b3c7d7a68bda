#pragma once
// Which archive entry names may be unpacked, and where to. Names come from the download, so
// nothing in them is trusted: both '/' and '\' separate components (packages are often made
// on Windows), and a name that is absolute, drive- or network-prefixed, holds a NUL or climbs
// above the target folder is refused.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovren::packages {

struct EnclosedName {
  // Plain file or folder names, never empty, ".", "..", nor holding a separator; ".." in the
  // stored name has already cancelled the component before it.
  std::vector<std::string> components;
  // The stored name ends with '/' or '\'.
  bool is_folder = false;
};

std::optional<EnclosedName> enclose_entry_name(std::string_view stored_name);

}  // namespace tovren::packages
