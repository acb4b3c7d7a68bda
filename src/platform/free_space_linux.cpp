#include <sys/statvfs.h>

#include "platform/free_space.hpp"

namespace tovren::platform {

std::optional<std::uint64_t> free_space_of(const std::filesystem::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  // Some network and FUSE file systems report no blocks at all rather than their real size.
  if (info.f_blocks == 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace tovren::platform
