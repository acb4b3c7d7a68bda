#pragma once
// A title's executable stays inside its install folder. Its path comes from the title's
// catalogue entry, which the title's owner edits, so it is checked when the package is
// installed (the relative path, by the same rules as archive entry names) and again when the
// game is started (the file itself, with every link resolved).

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tovren::packages {

// Refused when absolute, drive- or network-prefixed, holding a NUL, climbing out of the folder
// once "." and ".." are resolved, or naming the folder itself.
std::expected<void, std::string> check_executable_rel_path(std::string_view executable_rel_path);

// Refused unless the executable, links resolved, lies below the install folder, links resolved.
std::expected<void, std::string> check_executable_inside(const std::filesystem::path& executable,
                                                         const std::filesystem::path& install_dir);

}  // namespace tovren::packages
