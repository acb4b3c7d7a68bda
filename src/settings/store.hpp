#pragma once
// The store: settings.json and apps_state.json in the launcher's data folder, installed.json
// in each install folder. Nothing is cached; every operation reads or replaces a file whole.
// Every replacement is durable (see platform/whole_file.hpp), and a data-folder file that
// exists but does not read is copied aside as <name>.corrupt before it is replaced.

#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/known_folders.hpp"
#include "settings/app_local_state.hpp"
#include "settings/installed_game_info.hpp"
#include "settings/launcher_settings.hpp"
#include "settings/timestamp.hpp"

namespace tovren::settings {

// Held for the whole of every read and read-modify-write of settings.json and apps_state.json
// (one lock for both files). Not re-entrant.
extern std::mutex SETTINGS_STORE_LOCK;

// The settings file's name in the data folder; the first settings read of a data folder writes it.
inline constexpr std::string_view settings_file_name = "settings.json";

// <roaming folder>/TovrenGames, or "C:/TovrenGames" when there is no roaming folder. Not created.
std::filesystem::path launcher_data_dir_path(const platform::UserEnvironment& env);

// The data folder, created with its parents on every call (a failure is ignored: the read or
// write that follows fails in its own way).
std::filesystem::path launcher_data_dir(const platform::UserEnvironment& env);
std::filesystem::path launcher_data_dir();

// The data-folder operations for one environment; the free functions below use the process's
// own. Tests give an environment whose folders lie in a temporary folder.
class Store {
 public:
  explicit Store(platform::UserEnvironment env) : m_env(std::move(env)) {}

  std::filesystem::path data_dir() const { return launcher_data_dir(m_env); }

  // Never fails: a settings.json that does not read is replaced by the defaults, which are
  // returned. A file that reads is never rewritten here.
  LauncherSettings load_settings() const;
  std::expected<void, std::string> save_settings(const LauncherSettings& settings) const;

  // Never fails: a missing or unreadable apps_state.json gives an empty map and is left alone.
  // The caller must hold SETTINGS_STORE_LOCK.
  AppStates read_app_states_file() const;
  AppStates load_app_states() const;
  // Stores `state` under `app_id` (the record's own appId is not looked at). Fails, leaving the
  // file alone, when apps_state.json is there but can neither be read nor copied aside.
  std::expected<void, std::string> save_app_state(std::string_view app_id, const AppLocalState& state) const;

  // Deletes the temporary files that writes cut off by a crash or a kill left in the data
  // folder. Run once at start.
  void remove_stale_temporaries() const;

 private:
  platform::UserEnvironment m_env;
};

LauncherSettings load_settings();
std::expected<void, std::string> save_settings(const LauncherSettings& settings);
AppStates read_app_states_file();
AppStates load_app_states();
std::expected<void, std::string> save_app_state(std::string_view app_id, const AppLocalState& state);
void remove_stale_temporaries();

// <install_dir>/installed.json, the argument used as given. No lock is taken.
std::optional<InstalledGameInfo> read_installed_info(std::string_view install_dir);
// The error text is the system's message with its code.
std::expected<void, std::string> write_installed_info(std::string_view install_dir, const InstalledGameInfo& info);

}  // namespace tovren::settings
