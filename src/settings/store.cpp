#include "settings/store.hpp"

#include <cerrno>

#include "json/writer.hpp"
#include "platform/log.hpp"
#include "platform/os_error.hpp"
#include "platform/whole_file.hpp"

namespace tovren::settings {

std::mutex SETTINGS_STORE_LOCK;

namespace {

constexpr std::string_view settings_file_name = "settings.json";
constexpr std::string_view app_states_file_name = "apps_state.json";
constexpr std::string_view installed_file_name = "installed.json";

// What a data-folder file held: a record, or the reason there is none.
template <typename T>
struct FileContent {
  std::optional<T> record;
  bool missing = false;
  std::optional<std::string> unreadable_bytes;  // present, read, but not a record
  int read_error = 0;                           // present but could not be read
};

template <typename T, typename Reader>
FileContent<T> read_record_file(const std::filesystem::path& path, Reader reader) {
  FileContent<T> content;
  auto bytes = platform::read_whole_file(path);
  if (!bytes) {
    content.missing = bytes.error() == ENOENT;
    if (!content.missing) content.read_error = bytes.error();
    return content;
  }
  auto record = json::read_text(*bytes, reader);
  if (record) {
    content.record = std::move(*record);
  } else {
    log::warn(log::lib_target, path.string() + " does not read: " + record.error());
    content.unreadable_bytes = std::move(*bytes);
  }
  return content;
}

// Keeps what the user had, so that a hand edit with a typo is not lost to the defaults.
std::expected<void, std::string> set_aside_as_corrupt(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::path copy = path;
  copy += ".corrupt";
  auto written = platform::write_file_durably(copy, bytes);
  if (!written) log::warn(log::lib_target, "could not keep a copy of " + path.string() + ": " + written.error());
  return written;
}

std::filesystem::path installed_file(std::string_view install_dir) {
  return std::filesystem::path(install_dir) / installed_file_name;
}

}  // namespace

std::filesystem::path launcher_data_dir_path(const platform::UserEnvironment& env) {
  if (auto roaming = platform::roaming_app_data_dir(env)) return *roaming / "TovrenGames";
  return "C:/TovrenGames";
}

std::filesystem::path launcher_data_dir(const platform::UserEnvironment& env) {
  std::filesystem::path dir = launcher_data_dir_path(env);
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

std::filesystem::path launcher_data_dir() { return launcher_data_dir(platform::UserEnvironment::current()); }

LauncherSettings Store::load_settings() const {
  std::lock_guard lock(SETTINGS_STORE_LOCK);
  const std::filesystem::path path = data_dir() / settings_file_name;
  auto content = read_record_file<LauncherSettings>(path, read_launcher_settings);
  if (content.record) return std::move(*content.record);

  LauncherSettings defaults = default_launcher_settings(m_env);
  if (content.read_error != 0) {
    // A file that is there but cannot be read cannot be kept aside either: leave it be.
    log::warn(log::lib_target, path.string() + " cannot be read: " + platform::os_error_text(content.read_error));
    return defaults;
  }
  if (content.unreadable_bytes && !set_aside_as_corrupt(path, *content.unreadable_bytes)) return defaults;
  if (auto written = platform::write_file_durably(path, json::write_pretty(to_json(defaults))); !written)
    log::warn(log::lib_target, "could not write default settings: " + written.error());
  return defaults;
}

std::expected<void, std::string> Store::save_settings(const LauncherSettings& settings) const {
  std::lock_guard lock(SETTINGS_STORE_LOCK);
  return platform::write_file_durably(data_dir() / settings_file_name, json::write_pretty(to_json(settings)));
}

AppStates Store::read_app_states_file() const {
  auto content = read_record_file<AppStates>(data_dir() / app_states_file_name, read_app_states);
  return content.record ? std::move(*content.record) : AppStates{};
}

AppStates Store::load_app_states() const {
  std::lock_guard lock(SETTINGS_STORE_LOCK);
  return read_app_states_file();
}

std::expected<void, std::string> Store::save_app_state(std::string_view app_id, const AppLocalState& state) const {
  std::lock_guard lock(SETTINGS_STORE_LOCK);
  const std::filesystem::path path = data_dir() / app_states_file_name;
  auto content = read_record_file<AppStates>(path, read_app_states);
  // Replacing a file that could neither be read nor kept aside would lose every other title's
  // state; the save fails instead and the file stays as it is.
  if (content.read_error != 0) return std::unexpected(platform::os_error_text(content.read_error));
  if (content.unreadable_bytes) {
    if (auto kept = set_aside_as_corrupt(path, *content.unreadable_bytes); !kept) return kept;
  }
  AppStates states = content.record ? std::move(*content.record) : AppStates{};
  states.insert_or_assign(std::string(app_id), state);
  return platform::write_file_durably(path, json::write_pretty(to_json(states)));
}

namespace {
const Store& current_user_store() {
  static const Store store(platform::UserEnvironment::current());
  return store;
}
}  // namespace

LauncherSettings load_settings() { return current_user_store().load_settings(); }
std::expected<void, std::string> save_settings(const LauncherSettings& settings) {
  return current_user_store().save_settings(settings);
}
AppStates read_app_states_file() { return current_user_store().read_app_states_file(); }
AppStates load_app_states() { return current_user_store().load_app_states(); }
std::expected<void, std::string> save_app_state(std::string_view app_id, const AppLocalState& state) {
  return current_user_store().save_app_state(app_id, state);
}

std::optional<InstalledGameInfo> read_installed_info(std::string_view install_dir) {
  auto bytes = platform::read_whole_file(installed_file(install_dir));
  if (!bytes) return std::nullopt;
  auto info = json::read_text(*bytes, read_installed_game_info);
  if (!info) return std::nullopt;
  return std::move(*info);
}

std::expected<void, std::string> write_installed_info(std::string_view install_dir, const InstalledGameInfo& info) {
  return platform::write_file_durably(installed_file(install_dir), json::write_pretty(to_json(info)));
}

}  // namespace tovren::settings
