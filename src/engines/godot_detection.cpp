#include "engines/godot_detection.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <system_error>

#include "engines/path_rules.hpp"
#include "text/unicode_text.hpp"
#include "platform/process.hpp"

namespace tovren::engines {
namespace fs = std::filesystem;
namespace {

// The names Godot's packages put on PATH, in the order they are asked.
constexpr std::array<std::string_view, 3> path_program_names = {"godot", "godot4", "godot3"};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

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

// Builds that ship beside the editor but open no editor: the console wrapper, and the export
// runner, dedicated server and headless builds ("godot3-runner", "Godot_v3.5_linux_server.64").
bool is_runtime_name(std::string_view lower_name) {
  if (contains(lower_name, "console")) return true;
  for (std::size_t at = 0; at < lower_name.size();) {
    std::size_t end = at;
    while (end < lower_name.size() && is_ascii_alnum(lower_name[end])) ++end;
    const std::string_view word = lower_name.substr(at, end - at);
    if (word == "runner" || word == "server" || word == "headless") return true;
    at = end + 1;
  }
  return false;
}

// A Godot editor among the files of a folder: a program whose name holds "godot" and is no
// runtime build.
bool is_godot_program_entry(const fs::path& entry) {
  const std::string name = lower_file_name(entry);
  return is_program_file(entry) && contains(name, "godot") && !is_runtime_name(name);
}

bool is_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

void add_godot_programs_of(std::set<std::string>& seen, std::vector<EngineRecord>& records, const fs::path& folder) {
  for (const fs::path& entry : list_folder(folder)) {
    if (is_godot_program_entry(entry)) add_godot_candidate(seen, records, entry, std::nullopt);
  }
}

void add_configured(std::set<std::string>& seen, std::vector<EngineRecord>& records, const std::string& configured) {
  if (configured.empty()) return;
  const fs::path path(configured);
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    add_godot_candidate(seen, records, path, std::nullopt);
  } else if (is_folder(path)) {
    add_godot_programs_of(seen, records, path);
  }
}

void add_data_folders(std::set<std::string>& seen, std::vector<EngineRecord>& records, const fs::path& data_root) {
  for (const fs::path& folder : list_folder(data_root)) {
    if (lower_file_name(folder).starts_with("godot")) add_godot_programs_of(seen, records, folder);
  }
}

void add_install_folder(std::set<std::string>& seen, std::vector<EngineRecord>& records, const fs::path& folder) {
  for (const fs::path& entry : list_folder(folder)) {
    if (!is_program_file(entry)) continue;
    if (contains(text::unicode_lower(path_text(entry)), "console") || is_runtime_name(lower_file_name(entry))) continue;
    add_godot_candidate(seen, records, entry, std::nullopt);
  }
}

// A download unpacked as a file of its own, or as a folder named for it that holds the editor
// (the .NET builds come that way).
void add_download_folder(std::set<std::string>& seen, std::vector<EngineRecord>& records, const fs::path& folder) {
  for (const fs::path& entry : list_folder(folder)) {
    if (is_godot_program_entry(entry)) {
      add_godot_candidate(seen, records, entry, std::nullopt);
    } else if (contains(lower_file_name(entry), "godot") && is_folder(entry)) {
      add_godot_programs_of(seen, records, entry);
    }
  }
}

// Flatpak's launchers are named for the application id; the editor is started through them.
void add_flatpak_exports(std::set<std::string>& seen, std::vector<EngineRecord>& records, const fs::path& folder) {
  for (const fs::path& entry : list_folder(folder)) {
    const std::string name = lower_file_name(entry);
    if (name.starts_with("org.godotengine.") && !is_runtime_name(name) && is_program_file(entry))
      add_godot_candidate(seen, records, entry, std::nullopt);
  }
}

bool names_a_listed_file(const std::vector<EngineRecord>& records, const fs::path& program) {
  return std::any_of(records.begin(), records.end(), [&](const EngineRecord& record) {
    std::error_code ec;
    return !record.root_dir.empty() && fs::equivalent(fs::path(record.executable_path), program, ec);
  });
}

// The record keeps the bare name, found on PATH again at launch. A name that leads to a file
// already listed (a link `godot` to `godot3`, ~/.local/bin on PATH) is not listed twice.
void add_search_path_probes(const std::set<std::string>& seen, std::vector<EngineRecord>& records) {
  std::vector<fs::path> probed;
  for (std::string_view name : path_program_names) {
    const auto program = platform::find_program(name);
    if (!program) continue;
    if (seen.contains(std::string(name)) || names_a_listed_file(records, *program)) continue;
    const bool same_as_probed = std::any_of(probed.begin(), probed.end(), [&](const fs::path& earlier) {
      std::error_code ec;
      return fs::equivalent(earlier, *program, ec);
    });
    if (same_as_probed) continue;
    probed.push_back(*program);
    auto version = probe_godot_version(std::string(name));
    if (!version) continue;
    records.push_back({"godot", "Godot " + *version, std::string(name), ""});
  }
}

// The name of a path's parent folder, or empty when it has none of its own (a root, "." or "..").
std::string parent_folder_name(const fs::path& path) {
  const fs::path name = path.parent_path().filename();
  if (name == "." || name == "..") return {};
  return path_text(name);
}

// The version written right after "godot" in a name: "godot4" gives "4", "godot-4.2" and
// "godot_v4.2.1" give "4.2" and "4.2.1". Digits elsewhere are often the architecture ("x86_64").
std::string version_after_godot(std::string_view lower_name) {
  const std::size_t at = lower_name.find("godot");
  if (at == std::string_view::npos) return {};
  std::string_view rest = lower_name.substr(at + 5);
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '_' || rest.front() == ' ')) rest.remove_prefix(1);
  if (rest.starts_with('v')) rest.remove_prefix(1);
  if (rest.empty() || !is_ascii_digit(rest.front())) return {};
  std::string_view run = leading_version_chars(rest);
  while (run.ends_with('.')) run.remove_suffix(1);
  return std::string(run);
}

bool is_version_text(std::string_view text) {
  return !text.empty() && is_ascii_digit(text.front()) && leading_version_chars(text).size() == text.size();
}

std::string choose_label(const fs::path& candidate, const std::string& file_name) {
  const std::string lower_name = text::unicode_lower(file_name);
  if (const std::size_t at = lower_name.find("_v"); at != std::string::npos) {
    const std::string_view run = leading_version_chars(std::string_view(lower_name).substr(at + 2));
    if (!run.empty()) return "Godot " + std::string(run);
  }
  const std::string parent_name = candidate.has_parent_path() ? parent_folder_name(candidate) : std::string();
  if (const std::string digits = ascii_digits_only(parent_name); digits.size() == 3)
    return std::string("Godot ") + digits[0] + "." + digits[1] + "." + digits[2];
  // A folder name alone ("bin", "Applications") says nothing about the editor, so the program
  // itself is asked before the weaker hints of its name and folder.
  if (is_program_file(candidate)) {
    if (auto version = probe_godot_version(path_text(candidate)); version && !version->empty()) return "Godot " + *version;
  }
  if (const std::string version = version_after_godot(lower_name); !version.empty()) return "Godot " + version;
  if (is_version_text(parent_name)) return "Godot " + parent_name;
  return "Godot";
}

}  // namespace

std::string_view leading_version_chars(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && (is_ascii_digit(text[end]) || text[end] == '.')) ++end;
  return text.substr(0, end);
}

std::string ascii_digits_only(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (is_ascii_digit(c)) digits += c;
  }
  return digits;
}

std::optional<std::string> probe_godot_version(const std::string& program, std::chrono::milliseconds time_limit) {
  platform::ProcessSpec probe;
  probe.program = program;
  probe.args = {"--headless", "--version"};
  auto run = platform::run_captured(std::move(probe), std::nullopt, time_limit);
  if (!run) return std::nullopt;
  std::string output(text::trim_unicode_whitespace(text::lossy_utf8(run->stdout_text)));
  if (run->exit_code == 0) return output;
  if (run->exit_code == 255 && !output.empty() && is_ascii_digit(output.front())) return output;
  return std::nullopt;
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
  for (const fs::path& folder : locations.godot_download_dirs) add_download_folder(seen, records, folder);
  for (const fs::path& folder : locations.flatpak_export_dirs) add_flatpak_exports(seen, records, folder);
  add_search_path_probes(seen, records);
  return records;
}

std::vector<EngineRecord> find_godot_executables(std::optional<std::string> configured_path) {
  return find_godot_executables(std::move(configured_path), platform::FixedLocations::for_current_user());
}

}  // namespace tovren::engines
