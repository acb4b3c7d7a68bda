#pragma once
// What the launcher remembers locally about one title, stored in apps_state.json under the
// title's app id. The page owns the meaning of every field; unknown keys are kept.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "json/record_reader.hpp"
#include "json/value.hpp"

namespace tovren::settings {

struct AppLocalState {
  std::string app_id;
  std::optional<std::string> selected_workspace;
  std::optional<std::string> local_path_override;
  std::optional<std::string> selected_channel;
  std::optional<std::string> installed_version;
  std::optional<std::int64_t> installed_build_number;
  std::optional<std::string> install_path;
  std::optional<std::string> custom_launch_args;
  std::optional<std::int64_t> last_synced_cl;
  std::optional<std::string> project_file_override;
  std::optional<std::string> source_control_override;
  std::optional<std::string> kvsc_workspace_path;
  std::optional<std::string> selected_godot_path;
  std::optional<std::string> custom_launch_command;
  // Every member whose key is not one of the above, written back after them.
  std::map<std::string, json::Value> extra;

  friend bool operator==(const AppLocalState&, const AppLocalState&) = default;
};

using AppStates = std::map<std::string, AppLocalState>;  // app id -> state

json::Read<AppLocalState> read_app_local_state(const json::Value& value);

// All fourteen named keys in declared order (null for absent values), then `extra`.
json::Value to_json(const AppLocalState& state);

// The whole of apps_state.json: one object mapping app ids to records. A repeated app id keeps
// its later record; a record that does not read fails the whole map.
json::Read<AppStates> read_app_states(const json::Value& value);
json::Value to_json(const AppStates& states);

}  // namespace tovren::settings
