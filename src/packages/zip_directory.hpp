#pragma once
// The archive's central directory read on its own, beside the zip library: where each entry's
// data lies (to refuse entries that share data, the way zip bombs multiply one stream) and the
// names exactly as stored (the zip library turns a NUL inside a name into a space, which would
// let such an entry through under another name). Zip64 sizes and offsets are read too.

#include <cstdint>
#include <optional>
#include <vector>

namespace tovren::packages {

struct DirectoryEntry {
  std::uint64_t local_header_offset = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  bool name_has_nul = false;
};

// The entries in central-directory order, or none when the directory cannot be read plainly
// (a damaged or unusual archive).
std::optional<std::vector<DirectoryEntry>> read_zip_directory(int archive_fd);

// The offset of the entry's stored data: just past its local header. None when no local header
// stands at `local_header_offset`.
std::optional<std::uint64_t> data_offset_of(int archive_fd, std::uint64_t local_header_offset);

}  // namespace tovren::packages
