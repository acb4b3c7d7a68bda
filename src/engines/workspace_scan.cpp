/*
 * Walks the workspace depth first and collects the files whose names mark a project. The walk
 * carries two paths side by side: the folder to open, and the same folder relative to the root,
 * which starts empty and yields the results.
 */
#include "engines/workspace_scan.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include "engines/path_rules.hpp"
#include "text/unicode_text.hpp"

namespace tovren::engines {
namespace fs = std::filesystem;
namespace {

// The root is level 0, and folders met at levels 0 and 1 are entered. So a/b/x.uproject is found,
// but a/b/c/x.uproject is not.
constexpr int deepest_level_entered = 1;

// Entries must be in lower case, because they are compared with a lower-cased file name.
constexpr std::array<std::string_view, 9> custom_marker_names = {
    "main.py",      "makefile",        "build.zig",      "main.odin",          "cargo.toml",
    "package.json", "cmakelists.txt", "pyproject.toml", "orvel.project.json",
};

void walk(const fs::path& folder, const fs::path& relative_folder, int level, std::string_view engine_type,
          std::vector<std::string>& found) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    const fs::path relative = relative_folder / path.filename();
    // Kept apart from ec, which ends the loop: an entry that cannot be examined is skipped and the
    // listing goes on.
    std::error_code kind_ec;
    if (fs::is_regular_file(path, kind_ec)) {
      if (is_project_marker_file(engine_type, path)) found.push_back(to_scan_separators(path_text(relative)));
    } else if (level <= deepest_level_entered && fs::is_directory(path, kind_ec)) {
      // is_directory follows symbolic links, so a link back to a parent is entered too; the level
      // limit ends such a cycle.
      walk(path, relative, level + 1, engine_type, found);
    }
  }
}

}  // namespace

bool is_project_marker_file(std::string_view engine_type, const fs::path& file) {
  const std::string name = text::unicode_lower(path_text(file.filename()));
  if (name.empty()) return false;
  if (engine_type == "godot") return name == "project.godot";
  if (engine_type == "unreal") return name.ends_with(".uproject");
  if (engine_type == "custom") {
    return std::find(custom_marker_names.begin(), custom_marker_names.end(), name) != custom_marker_names.end() ||
           is_program_file(file);
  }
  // An unknown engine type matches no file, so a scan for it comes back empty.
  return false;
}

std::vector<std::string> scan_workspace_for_projects(std::string_view root_dir, std::string_view engine_type) {
  std::vector<std::string> found;
  const fs::path root(root_dir);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return found;
  walk(root, fs::path(), 0, engine_type, found);
  return found;
}

}  // namespace tovren::engines
