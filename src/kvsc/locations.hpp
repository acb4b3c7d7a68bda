#pragma once
// Where the command-line client `kvsc` and its GUI `TovrenSourceControl` are looked for: the
// configured path first, then the fixed folders (the Linux counterparts of C:\Data), then the
// per-user folders named by LOCALAPPDATA and USERPROFILE, and for the client last the bare
// name `kvsc` on PATH, accepted only when `kvsc --version` succeeds. Every call searches
// afresh; nothing is remembered.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/fixed_locations.hpp"

namespace tovren::kvsc {

inline constexpr std::string_view cli_file_name = "kvsc";
inline constexpr std::string_view gui_file_name = "TovrenSourceControl";

struct KvscSearchPlaces {
  platform::FixedLocations fixed;
  // The values of LOCALAPPDATA and USERPROFILE, each only when set and valid UTF-8.
  std::optional<std::string> local_app_data{};
  std::optional<std::string> user_profile{};

  static KvscSearchPlaces for_current_process();
};

// The folder the fixed candidates live in, also named by the GUI's not-found text.
std::filesystem::path source_control_folder(const KvscSearchPlaces& places);

// The file candidates in the order they are tried (the configured one first, when given).
std::vector<std::filesystem::path> cli_file_candidates(const std::optional<std::string>& custom_cli_path,
                                                       const KvscSearchPlaces& places);
std::vector<std::filesystem::path> gui_file_candidates(const std::optional<std::string>& custom_gui_path,
                                                       const KvscSearchPlaces& places);

// The client found: a file candidate, or the bare name "kvsc" when only the search path has one.
std::optional<std::filesystem::path> find_kvsc_cli(std::optional<std::string> custom_path,
                                                   const KvscSearchPlaces& places);
std::optional<std::filesystem::path> find_kvsc_cli(std::optional<std::string> custom_path);

// The GUI is never looked for on PATH.
std::optional<std::filesystem::path> find_kvsc_gui(std::optional<std::string> custom_path,
                                                   const KvscSearchPlaces& places);
std::optional<std::filesystem::path> find_kvsc_gui(std::optional<std::string> custom_path);

}  // namespace tovren::kvsc
