#pragma once
// Finding Godot editors: the configured file or folder, the fixed install folders, the folders
// Linux users unpack downloads into, the Flatpak exports, and `godot`, `godot4` and `godot3` on
// PATH asked for their version. Runtimes that are not editors (runner, server, headless and
// console builds) are left out. The search never fails; a source that is missing or unreadable
// adds nothing.

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engines/engine_record.hpp"
#include "platform/fixed_locations.hpp"

namespace tovren::engines {

std::vector<EngineRecord> find_godot_executables(std::optional<std::string> configured_path);
std::vector<EngineRecord> find_godot_executables(std::optional<std::string> configured_path,
                                                 const platform::FixedLocations& locations);

// Appends at most one record for `candidate`: none when its key was seen or it is not a file.
// Without a version, the label comes from the file name, a version-named parent folder or the
// program's own answer to the version probe, and is "Godot" when none of them tells one.
void add_godot_candidate(std::set<std::string>& seen_keys, std::vector<EngineRecord>& records,
                         const std::filesystem::path& candidate, std::optional<std::string> version);

// The leading run of ASCII digits and '.'.
std::string_view leading_version_chars(std::string_view text);

std::string ascii_digits_only(std::string_view text);

// How long a program found by the search may take to answer the version probe: any file named
// like Godot is asked, and one that hangs must not hang the search.
inline constexpr std::chrono::milliseconds godot_version_probe_limit{5000};

// What a Godot program answers to `--headless --version`, trimmed: exit status 0, or 255 with a
// version printed (Godot 3 ends its version answer with 255). None when it did neither, or had
// not ended within `time_limit` (then it is killed with everything it started).
std::optional<std::string> probe_godot_version(const std::string& program,
                                               std::chrono::milliseconds time_limit = godot_version_probe_limit);

}  // namespace tovren::engines
