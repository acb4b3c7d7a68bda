/*
 * Gathers engine records from four sources into one EngineList, which keeps a candidate only when
 * its root holds an editor program. The version check looks only at records stored so far, so the
 * order of the add_ calls decides which root a version reports. Sources that are missing or cannot
 * be read add nothing, and the search has no error result of its own.
 */
#include "engines/unreal_detection.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engines/path_rules.hpp"
#include "engines/text_file.hpp"
#include "text/unicode_text.hpp"
#include "json/reader.hpp"

namespace tovren::engines {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view registered_builds_key = "Software\\Epic Games\\Unreal Engine\\Builds";
constexpr std::string_view installed_engine_keys[] = {
    "SOFTWARE\\EpicGames\\Unreal Engine",
    "SOFTWARE\\WOW6432Node\\EpicGames\\Unreal Engine",
};

class EngineList {
 public:
  // Appends the engine when the root holds the editor; with `Unique::version` only when no
  // earlier record has the same version.
  enum class Unique { no, version };

  // The version test comes first, so a version already listed costs no file check. A root without
  // an editor is not stored and does not reserve its version: if the registry names 5.3 at a
  // deleted folder, a launcher entry for 5.3 at a real one is still added.
  void add(std::string version, const std::string& root, Unique unique) {
    if (unique == Unique::version && has_version(version)) return;
    const fs::path editor = unreal_editor_path(fs::path(root));
    if (!is_program_file(editor)) return;
    m_records.push_back({"unreal", std::move(version), path_text(editor), root});
  }

  // Moves the records out, so it belongs after the last add.
  std::vector<EngineRecord> take() { return std::move(m_records); }

 private:
  bool has_version(std::string_view version) const {
    return std::any_of(m_records.begin(), m_records.end(), [&](const EngineRecord& r) { return r.version == version; });
  }

  std::vector<EngineRecord> m_records;
};

void add_registered_builds(EngineList& list, const RegistryReader& registry) {
  for (const RegistryValue& value : registry.list_values(RegistryRoot::current_user, registered_builds_key)) {
    // The value's name serves as the version and its text as the root. No version comparison is
    // made, so each registered build with an editor is listed.
    if (auto root = registry_text(value)) list.add(value.name, *root, EngineList::Unique::no);
  }
}

void add_installed_engines(EngineList& list, const RegistryReader& registry) {
  for (std::string_view key : installed_engine_keys) {
    // Here the subkey's name is the version. When both keys list it, the first one whose root
    // holds an editor supplies the record.
    for (const std::string& subkey : registry.list_subkeys(RegistryRoot::local_machine, key)) {
      const std::string subkey_path = std::string(key) + "\\" + subkey;
      auto value = registry.read_value(RegistryRoot::local_machine, subkey_path, "InstalledDirectory");
      if (!value) continue;
      if (auto root = registry_text(*value)) list.add(subkey, *root, EngineList::Unique::version);
    }
  }
}

// A missing member and one that is not a string both give an empty string, so the caller needs a
// single test for the two cases.
std::string string_member(const json::Value& element, std::string_view key) {
  const json::Value* member = element.find(key);
  const std::string* text = member ? member->as_string() : nullptr;
  return text ? *text : std::string();
}

void add_launcher_list(EngineList& list, const fs::path& list_file) {
  std::error_code ec;
  if (!fs::is_regular_file(list_file, ec)) return;
  auto text = read_utf8_file(list_file);
  if (!text) return;
  // json::parse rejects a text that starts with a byte-order mark, so it has to be skipped first.
  auto document = json::parse(text::skip_byte_order_marks(*text));
  if (!document) return;
  const json::Value* installations = document->find("InstallationList");
  const json::Array* elements = installations ? installations->as_array() : nullptr;
  if (!elements) return;
  for (const json::Value& element : *elements) {
    const std::string app_name = string_member(element, "AppName");
    const std::string location = string_member(element, "InstallLocation");
    if (!app_name.starts_with("UE_") || location.empty()) continue;
    // "UE_5.3" becomes "5.3", the same form as the registry's subkey names; without stripping, the
    // version check could not recognise the duplicate.
    list.add(strip_ue_prefix(app_name), location, EngineList::Unique::version);
  }
}

void add_launcher_folder(EngineList& list, const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A folder that cannot be opened sets ec and the loop never starts. An error while advancing
  // ends the listing but keeps the engines already added.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = path_text(it->path().filename());
    if (!name.starts_with("UE_")) continue;
    list.add(strip_ue_prefix(name), path_text(it->path()), EngineList::Unique::version);
  }
}

}  // namespace

std::string strip_ue_prefix(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Text that a removal joins together is not examined again: "UUE_E_5" gives "UE_5".
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at, 3) == "UE_") {
      at += 3;
    } else {
      out += text[at++];
    }
  }
  return out;
}

std::vector<EngineRecord> find_unreal_engines(const platform::FixedLocations& locations,
                                              const RegistryReader& registry) {
  EngineList list;
  add_registered_builds(list, registry);
  add_installed_engines(list, registry);
  add_launcher_list(list, locations.epic_launcher_installed_list);
  add_launcher_folder(list, locations.epic_games_dir);
  return list.take();
}

std::vector<EngineRecord> find_unreal_engines() {
  // The temporary reader lives until the whole call has returned, so the reference passed in stays
  // valid throughout the search.
  return find_unreal_engines(platform::FixedLocations::for_current_user(), *open_system_registry());
}

}  // namespace tovren::engines
