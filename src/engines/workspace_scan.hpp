#pragma once
// Finding the project files of one engine type in a workspace folder and two folder levels
// below it, and reading the engine an Unreal project asks for.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovren::engines {

// Paths of the marker files relative to `root_dir`, in the order found. Never fails: a missing
// root, a root that is a file and unreadable entries add nothing.
std::vector<std::string> scan_workspace_for_projects(std::string_view root_dir, std::string_view engine_type);

// Whether `file`'s name marks a project of `engine_type` ("godot", "unreal" or "custom").
bool is_project_marker_file(std::string_view engine_type, const std::filesystem::path& file);

}  // namespace tovren::engines
