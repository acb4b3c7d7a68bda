#pragma once
// The hand-over between an old and a new build after a self-update: the new build, started
// with `--wait-pid <old pid>`, waits for the old one to end before it sets up anything, and
// later deletes the old build's file beside its own executable.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovren::updater {

// The executable's path with its extension replaced by `extension` (added when it has none):
// /opt/tovren/launcher gives /opt/tovren/launcher.old.
std::filesystem::path sibling_path(const std::filesystem::path& executable, std::string_view extension);

// The process id after the first "--wait-pid", when it is a valid unsigned 32-bit decimal
// (an optional leading '+', digits only).
std::optional<std::uint32_t> parse_wait_pid(const std::vector<std::string>& argv);

// Waits at most 5 s for the process named by `--wait-pid`, then pauses 150 ms; without one
// (or when it cannot be opened) pauses 600 ms if the previous executable lies beside ours.
void wait_for_previous_instance(const std::vector<std::string>& argv);

// Deletes the previous executable, trying 10 times one second apart while the old process may
// still hold it. Silent either way.
void remove_old_executable(std::filesystem::path old_path);

// The attempt loop behind `remove_old_executable`: pause, then try, up to `attempts` times.
// True when the file was deleted.
bool remove_file_with_retries(const std::filesystem::path& path, int attempts, std::chrono::milliseconds pause);

}  // namespace tovren::updater
