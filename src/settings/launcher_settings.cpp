/*
 * Reads and writes the launcher-wide settings and supplies their defaults. The store runs the
 * reader on the settings file and, when that gives no record, falls back to the defaults, which
 * draw on the user's environment and folders. Reader and writer use the same key names; keys
 * outside the table travel through `extra`, and the voice and AI values are carried without being
 * interpreted.
 */
#include "settings/launcher_settings.hpp"

#include "settings/opaque_value.hpp"
#include "settings/record_fields.hpp"
#include "text/unicode_text.hpp"

namespace tovren::settings {
namespace {

// Each value must be a string: the first that is not ends the read with its error, and no partial
// map is returned.
json::Read<std::map<std::string, std::string>> read_string_map(const json::Value& value) {
  const json::Object* members = value.as_object();
  if (!members) return std::unexpected(json::invalid_type(value, "a map"));
  std::map<std::string, std::string> out;
  for (const json::Member& member : *members) {
    auto text = json::read_string(member.value);
    if (!text) return std::unexpected(std::move(text.error()));
    // A repeated label keeps its later path: "5.3" given as "C:/A" and then as "C:/B" ends as
    // "C:/B".
    out.insert_or_assign(member.key, std::move(*text));
  }
  return out;
}

// P4USER, then USERNAME, then USER; a value that is not UTF-8 text counts as unset.
std::string default_p4_user(const platform::UserEnvironment& env) {
  // With P4USER unset and USERNAME set to "dev", the result is "dev" and USER is not consulted.
  for (std::string_view name : {"P4USER", "USERNAME", "USER"}) {
    if (auto value = env.variable(name); value && text::is_valid_utf8(*value)) return *value;
  }
  // Finding no usable name is not an error; the defaults are then built with an empty user.
  return {};
}

std::string default_games_folder(const platform::UserEnvironment& env) {
  if (auto data = platform::user_data_dir(env)) return text::lossy_utf8((*data / "TovrenGames" / "Games").native());
  // Reached only when the platform reports no user data folder.
  return "C:/TovrenGames/Games";
}

}  // namespace

json::Read<LauncherSettings> read_launcher_settings(const json::Value& value) {
  using json::read_into;
  LauncherSettings out;
  // A key marked false may be missing, and its member then keeps its initial value: without
  // `apiUrl` the built-in address stays, and without `desktopNotificationsEnabled` notifications
  // stay on. `theme` starts out empty and is required.
  const json::Field fields[] = {
      {"p4Port", true, [&](const json::Value& v) { return read_into(out.p4_port, v, json::read_string); }},
      {"p4User", true, [&](const json::Value& v) { return read_into(out.p4_user, v, json::read_string); }},
      {"defaultInstallDir", true,
       [&](const json::Value& v) { return read_into(out.default_install_dir, v, json::read_string); }},
      {"godotExecutablePath", false,
       [&](const json::Value& v) { return read_into(out.godot_executable_path, v, json::read_optional_string); }},
      {"unrealEnginePaths", false,
       [&](const json::Value& v) { return read_into(out.unreal_engine_paths, v, read_string_map); }},
      {"kvscExecutablePath", false,
       [&](const json::Value& v) { return read_into(out.kvsc_executable_path, v, json::read_optional_string); }},
      {"kvscGuiExecutablePath", false,
       [&](const json::Value& v) { return read_into(out.kvsc_gui_executable_path, v, json::read_optional_string); }},
      {"kvscServerUrl", false,
       [&](const json::Value& v) { return read_into(out.kvsc_server_url, v, json::read_optional_string); }},
      {"apiUrl", false, [&](const json::Value& v) { return read_into(out.api_url, v, json::read_string); }},
      {"theme", true, [&](const json::Value& v) { return read_into(out.theme, v, json::read_string); }},
      {"desktopNotificationsEnabled", false,
       [&](const json::Value& v) { return read_into(out.desktop_notifications_enabled, v, json::read_bool); }},
      {"voiceAudioSettings", false,
       [&](const json::Value& v) { return read_into(out.voice_audio_settings, v, read_optional_opaque); }},
      {"aiSettings", false, [&](const json::Value& v) { return read_into(out.ai_settings, v, read_optional_opaque); }},
  };
  json::Object unknown;
  if (auto read = json::read_fields(value, "struct LauncherSettings", fields, &unknown); !read)
    return std::unexpected(std::move(read.error()));
  out.extra = to_extra(std::move(unknown));
  return out;
}

json::Value to_json(const LauncherSettings& s) {
  // The map iterates by label, so the same paths are written in the same order at each save.
  json::Object unreal;
  for (const auto& [label, path] : s.unreal_engine_paths) unreal.push_back(json::Member{label, path});
  json::Object members = {
      {"p4Port", s.p4_port},
      {"p4User", s.p4_user},
      {"defaultInstallDir", s.default_install_dir},
      {"godotExecutablePath", string_or_null(s.godot_executable_path)},
      {"unrealEnginePaths", json::Value(std::move(unreal))},
      {"kvscExecutablePath", string_or_null(s.kvsc_executable_path)},
      {"kvscGuiExecutablePath", string_or_null(s.kvsc_gui_executable_path)},
      {"kvscServerUrl", string_or_null(s.kvsc_server_url)},
      {"apiUrl", s.api_url},
      {"theme", s.theme},
      {"desktopNotificationsEnabled", s.desktop_notifications_enabled},
      {"voiceAudioSettings", opaque_or_null(s.voice_audio_settings)},
      {"aiSettings", opaque_or_null(s.ai_settings)},
  };
  // This has to follow the named members, because append_extra compares only with those present
  // when it is called.
  append_extra(members, s.extra);
  return json::Value(std::move(members));
}

// Members not set here stay absent or empty, so to_json writes the tool paths as null and
// `unrealEnginePaths` as an empty object.
LauncherSettings default_launcher_settings(const platform::UserEnvironment& env) {
  LauncherSettings out;
  out.p4_port = std::string("ssl:") + deployment::p4_default_host + ":1666";
  out.p4_user = default_p4_user(env);
  out.default_install_dir = default_games_folder(env);
  out.api_url = std::string(DEFAULT_API_BASE_URL);
  out.theme = "dark";
  out.desktop_notifications_enabled = true;
  return out;
}

}  // namespace tovren::settings
