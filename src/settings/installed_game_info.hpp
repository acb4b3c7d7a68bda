#pragma once
// The record in an install folder's installed.json: which build of which title the folder holds.

#include <cstdint>
#include <optional>
#include <string>

#include "json/record_reader.hpp"
#include "json/value.hpp"

namespace tovren::settings {

struct InstalledGameInfo {
  std::string app_id;
  std::string channel;
  std::string version;
  std::int64_t build_number = 0;
  std::string install_dir;
  std::string executable_path;
  std::string installed_at;  // YYYY-MM-DDTHH:MM:SSZ
  // Set when an install over this one stopped after it had replaced some of its files: why the
  // folder no longer holds this build whole. Absent from the file when unset.
  std::optional<std::string> incomplete;

  friend bool operator==(const InstalledGameInfo&, const InstalledGameInfo&) = default;
};

// An object (unknown keys dropped) or an array of the values in declared order.
json::Read<InstalledGameInfo> read_installed_game_info(const json::Value& value);

json::Value to_json(const InstalledGameInfo& info);

}  // namespace tovren::settings
