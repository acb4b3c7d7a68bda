#include "engines/godot_detection.hpp"

#include <system_error>

#include "engines/path_rules.hpp"
#include "text/unicode_text.hpp"
#include "platform/process.hpp"

namespace tovren::engines {
namespace fs = std::filesystem;
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Entries in the file system's order; an entry that cannot be read ends the listing, and a
// folder that cannot be listed gives none.
std::vector<fs::path> list_folder(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
  return entries;
}

std::string lower_file_name(const fs::path& path) { return text::unicode_lower(path_text(path.filename())); }

// A Godot editor among the files of a folder: a program whose name holds "godot" but not
// "console" (the console wrapper that ships beside the editor).
bool is_godot_program_entry(const fs::path& entry) {
  const std::string name = lower_file_name(entry);
  return is_program_file(entry) && contains(name, "godot") && !contains(name, "console");
}

void add_configured(std::set<std::string>& seen, std::vector<EngineRecord>& records, const std::string& configured) {
  if (configured.empty()) return;
  const fs::path path(configured);
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    add_godot_candidate(seen, records, path, std::nullopt);
  } else if (fs::is_directory(path, ec)) {
    for (const fs::path& entry : list_folder(path)) {
      if (is_godot_program_entry(entry)) add_godot_candidate(seen, records, entry, std::nullopt);
    }
  }
}

void add_data_folders(std::set<std::string>& seen, std::vector<EngineRecord>& records, const fs::path& data_root) {
  for (const fs::path& folder : list_folder(data_root)) {
    if (!lower_file_name(folder).starts_with("godot")) continue;
    for (const fs::path& entry : list_folder(folder)) {
      if (is_godot_program_entry(entry)) add_godot_candidate(seen, records, entry, std::nullopt);
    }
  }
}

void add_install_folder(std::set<std::string>& seen, std::vector<EngineRecord>& records, const fs::path& folder) {
  for (const fs::path& entry : list_folder(folder)) {
    if (!is_program_file(entry)) continue;
    if (contains(text::unicode_lower(path_text(entry)), "console")) continue;
    add_godot_candidate(seen, records, entry, std::nullopt);
  }
}

void add_search_path_probe(const std::set<std::string>& seen, std::vector<EngineRecord>& records) {
  platform::ProcessSpec probe;
  probe.program = "godot";
  probe.args = {"--headless", "--version"};
  auto run = platform::run_captured(std::move(probe));
  if (!run || run->exit_code != 0) return;
  if (seen.contains("godot")) return;
  const std::string output = text::lossy_utf8(run->stdout_text);
  records.push_back({"godot", "Godot " + std::string(text::trim_unicode_whitespace(output)), "godot", ""});
}

// The name of a path's parent folder, or empty when it has none of its own (a root, "." or "..").
std::string parent_folder_name(const fs::path& path) {
  const fs::path name = path.parent_path().filename();
  if (name == "." || name == "..") return {};
  return path_text(name);
}

std::string choose_label(const fs::path& candidate, const std::string& file_name) {
  const std::string lower_name = text::unicode_lower(file_name);
  if (const std::size_t at = lower_name.find("_v"); at != std::string::npos) {
    const std::string_view run = leading_version_chars(std::string_view(lower_name).substr(at + 2));
    if (!run.empty()) return "Godot " + std::string(run);
  }
  if (candidate.has_parent_path()) {
    const std::string parent_name = parent_folder_name(candidate);
    if (const std::string digits = ascii_digits_only(parent_name); digits.size() == 3)
      return std::string("Godot ") + digits[0] + "." + digits[1] + "." + digits[2];
    if (!parent_name.empty()) return parent_name;
  }
  return file_name;
}

}  // namespace

std::string_view leading_version_chars(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.')) ++end;
  return text.substr(0, end);
}

std::string ascii_digits_only(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

void add_godot_candidate(std::set<std::string>& seen_keys, std::vector<EngineRecord>& records,
                         const fs::path& candidate, std::optional<std::string> version) {
  const std::string normalised = to_native_separators(path_text(candidate));
  std::string key = text::unicode_lower(normalised);
  if (seen_keys.contains(key)) return;
  std::error_code ec;
  if (!fs::is_regular_file(candidate, ec)) return;
  seen_keys.insert(std::move(key));

  const std::string file_name = path_text(candidate.filename());
  std::string label = version ? std::move(*version) : choose_label(candidate, file_name);
  // A file always has a parent; a bare file name's is the current folder, written as empty.
  const std::string root = path_text(candidate.parent_path());
  records.push_back({"godot", std::move(label), normalised, root});
}

std::vector<EngineRecord> find_godot_executables(std::optional<std::string> configured_path,
                                                 const platform::FixedLocations& locations) {
  std::set<std::string> seen;
  std::vector<EngineRecord> records;
  if (configured_path) add_configured(seen, records, *configured_path);
  add_data_folders(seen, records, locations.data_root);
  for (const fs::path& folder : locations.godot_install_dirs) add_install_folder(seen, records, folder);
  add_search_path_probe(seen, records);
  return records;
}

std::vector<EngineRecord> find_godot_executables(std::optional<std::string> configured_path) {
  return find_godot_executables(std::move(configured_path), platform::FixedLocations::for_current_user());
}

}  // namespace tovren::engines
