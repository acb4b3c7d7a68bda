#pragma once
// How much more a folder's file system can take.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace tovren::platform {

// Bytes an ordinary user can still write on the file system that holds `folder`; none when
// the file system cannot say (it reports no size at all, or the folder cannot be looked at).
std::optional<std::uint64_t> free_space_of(const std::filesystem::path& folder);

// `free_space_of` or a stand-in: tests give a disk of the size they need.
using FreeSpaceReader = std::function<std::optional<std::uint64_t>(const std::filesystem::path& folder)>;

}  // namespace tovren::platform
