#pragma once
// The launcher-wide settings kept in settings.json. The page owns the meaning of every value;
// the native side stores the record, supplies its defaults and keeps keys it does not name.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "json/record_reader.hpp"
#include "json/value.hpp"
#include "platform/known_folders.hpp"
#include "tovren/deployment.hpp"

namespace tovren::settings {

// The built-in base address of the web API, fixed when the program is built.
inline constexpr std::string_view DEFAULT_API_BASE_URL = deployment::api_base_url;

struct LauncherSettings {
  std::string p4_port;
  std::string p4_user;
  std::string default_install_dir;
  std::optional<std::string> godot_executable_path;
  std::map<std::string, std::string> unreal_engine_paths;  // engine version label -> install path
  std::optional<std::string> kvsc_executable_path;
  std::optional<std::string> kvsc_gui_executable_path;
  std::optional<std::string> kvsc_server_url;
  std::string api_url = std::string(DEFAULT_API_BASE_URL);
  std::string theme;
  bool desktop_notifications_enabled = true;
  std::optional<json::Value> voice_audio_settings;  // opaque, never null when present
  std::optional<json::Value> ai_settings;           // opaque, never null when present
  // Every member whose key is not one of the above, written back after them.
  std::map<std::string, json::Value> extra;

  friend bool operator==(const LauncherSettings&, const LauncherSettings&) = default;
};

json::Read<LauncherSettings> read_launcher_settings(const json::Value& value);

// All thirteen named keys in declared order (null for absent values), then `extra`.
json::Value to_json(const LauncherSettings& settings);

// Built afresh at each call from the environment and folders of that moment.
LauncherSettings default_launcher_settings(const platform::UserEnvironment& env = platform::UserEnvironment::current());

}  // namespace tovren::settings
