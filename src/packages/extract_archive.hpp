#pragma once
// Unpacks a downloaded zip package into a game's install folder. Entry names are never
// trusted: a name that would land outside the folder is skipped. Before anything is written a
// package is refused when entries share their data, when an entry is neither a file nor a
// folder, when an entry is encrypted or neither stored nor deflated, or when what it unpacks
// to does not fit on the folder's file system (see package_limits.hpp). Blocks until done;
// several threads unpack at once on large packages.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/free_space.hpp"

namespace tovren::packages {

// Bytes still free on the file system of a folder, none when unknown; tests give their own.
using FreeSpaceReader = platform::FreeSpaceReader;

// Why an unpack stopped, and whether it had changed the folder by then: a file of the package
// had taken its place (an earlier install there is then no longer whole).
struct UnpackFailure {
  std::string text;
  bool changed_folder = false;
};

std::expected<void, UnpackFailure> unpack_package(const std::filesystem::path& archive,
                                                  const std::filesystem::path& target_dir,
                                                  const FreeSpaceReader& free_space = platform::free_space_of);

// The same, with the failure's text alone.
std::expected<void, std::string> extract_package_archive(const std::filesystem::path& archive,
                                                         const std::filesystem::path& target_dir,
                                                         const FreeSpaceReader& free_space = platform::free_space_of);

}  // namespace tovren::packages
