#pragma once
// Unpacks a downloaded zip package into a game's install folder. Entry names are never
// trusted: a name that would land outside the folder is skipped. Blocks until done; several
// threads unpack at once on large packages.

#include <expected>
#include <filesystem>
#include <string>

namespace tovren::packages {

std::expected<void, std::string> extract_package_archive(const std::filesystem::path& archive,
                                                         const std::filesystem::path& target_dir);

}  // namespace tovren::packages
