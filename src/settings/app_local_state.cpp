/*
 * Converts per-title state between JSON and structs, one record at a time and as the whole map.
 * Reading walks a table that ties each key to a member and gathers the other keys in `extra`;
 * writing puts the named keys first and `extra` after them. To save one title the store reads the
 * whole map, replaces one entry and writes everything back, so a key lost here would vanish from
 * the file.
 */
#include "settings/app_local_state.hpp"

#include "settings/record_fields.hpp"

namespace tovren::settings {

// A failed field returns its error and drops the half-filled record. For
// {"appId":"a1","lastSyncedCl":42,"foo":true}, `app_id` becomes "a1", `last_synced_cl` becomes 42,
// `foo` goes into `extra` and the other members stay empty.
json::Read<AppLocalState> read_app_local_state(const json::Value& value) {
  using json::read_into;
  using json::read_optional_i64;
  using json::read_optional_string;
  AppLocalState out;
  // The returned reader holds a reference to one member of `out`, so the table below is usable
  // only while `out` lives.
  auto optional_text = [](std::optional<std::string>& target) {
    return [&target](const json::Value& v) { return read_into(target, v, read_optional_string); };
  };
  auto optional_integer = [](std::optional<std::int64_t>& target) {
    return [&target](const json::Value& v) { return read_into(target, v, read_optional_i64); };
  };
  // Keep these keys in step with to_json. A key written there but missing here would be read into
  // `extra`, then skipped by append_extra as already named, and its value would be saved as null.
  const json::Field fields[] = {
      {"appId", true, [&](const json::Value& v) { return read_into(out.app_id, v, json::read_string); }},
      {"selectedWorkspace", false, optional_text(out.selected_workspace)},
      {"localPathOverride", false, optional_text(out.local_path_override)},
      {"selectedChannel", false, optional_text(out.selected_channel)},
      {"installedVersion", false, optional_text(out.installed_version)},
      {"installedBuildNumber", false, optional_integer(out.installed_build_number)},
      {"installPath", false, optional_text(out.install_path)},
      {"customLaunchArgs", false, optional_text(out.custom_launch_args)},
      {"lastSyncedCl", false, optional_integer(out.last_synced_cl)},
      {"projectFileOverride", false, optional_text(out.project_file_override)},
      {"sourceControlOverride", false, optional_text(out.source_control_override)},
      {"kvscWorkspacePath", false, optional_text(out.kvsc_workspace_path)},
      {"selectedGodotPath", false, optional_text(out.selected_godot_path)},
      {"customLaunchCommand", false, optional_text(out.custom_launch_command)},
  };
  json::Object unknown;
  if (auto read = json::read_fields(value, "struct AppLocalState", fields, &unknown); !read)
    return std::unexpected(std::move(read.error()));
  out.extra = to_extra(std::move(unknown));
  return out;
}

json::Value to_json(const AppLocalState& s) {
  json::Object members = {
      {"appId", s.app_id},
      {"selectedWorkspace", string_or_null(s.selected_workspace)},
      {"localPathOverride", string_or_null(s.local_path_override)},
      {"selectedChannel", string_or_null(s.selected_channel)},
      {"installedVersion", string_or_null(s.installed_version)},
      {"installedBuildNumber", integer_or_null(s.installed_build_number)},
      {"installPath", string_or_null(s.install_path)},
      {"customLaunchArgs", string_or_null(s.custom_launch_args)},
      {"lastSyncedCl", integer_or_null(s.last_synced_cl)},
      {"projectFileOverride", string_or_null(s.project_file_override)},
      {"sourceControlOverride", string_or_null(s.source_control_override)},
      {"kvscWorkspacePath", string_or_null(s.kvsc_workspace_path)},
      {"selectedGodotPath", string_or_null(s.selected_godot_path)},
      {"customLaunchCommand", string_or_null(s.custom_launch_command)},
  };
  append_extra(members, s.extra);
  return json::Value(std::move(members));
}

json::Read<AppStates> read_app_states(const json::Value& value) {
  const json::Object* members = value.as_object();
  if (!members) return std::unexpected(json::invalid_type(value, "a map"));
  AppStates out;
  for (const json::Member& member : *members) {
    auto state = read_app_local_state(member.value);
    // After this error save_app_state copies the file's bytes to a .corrupt file and starts again
    // from an empty map.
    if (!state) return std::unexpected(std::move(state.error()));
    out.insert_or_assign(member.key, std::move(*state));
  }
  return out;
}

json::Value to_json(const AppStates& states) {
  json::Object members;
  members.reserve(states.size());
  // The map iterates by app id, so the order in the file does not depend on the order of saves.
  for (const auto& [app_id, state] : states) members.push_back(json::Member{app_id, to_json(state)});
  return json::Value(std::move(members));
}

}  // namespace tovren::settings
