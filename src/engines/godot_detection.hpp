#pragma once
// Finding Godot editors: the configured file or folder, the fixed install folders, and a
// `godot` program on PATH asked for its version. The search never fails; a source that is
// missing or unreadable adds nothing.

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
void add_godot_candidate(std::set<std::string>& seen_keys, std::vector<EngineRecord>& records,
                         const std::filesystem::path& candidate, std::optional<std::string> version);

// The leading run of ASCII digits and '.'.
std::string_view leading_version_chars(std::string_view text);

std::string ascii_digits_only(std::string_view text);

}  // namespace tovren::engines
