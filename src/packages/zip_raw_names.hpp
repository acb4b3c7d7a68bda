#pragma once
// The entry names exactly as the archive's central directory stores them. The zip library
// turns a NUL inside a name into a space, which would let such an entry through under another
// name; this reader lets the extractor see the real bytes.

#include <optional>
#include <string>
#include <vector>

namespace tovren::packages {

// The stored names in central-directory order, or none when the directory cannot be read
// plainly (a damaged or unusual archive; the zip library's own reading then stands alone).
std::optional<std::vector<std::string>> read_raw_entry_names(int archive_fd);

}  // namespace tovren::packages
