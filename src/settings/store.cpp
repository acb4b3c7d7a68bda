#include "settings/store.hpp"

#include <algorithm>
#include <cerrno>

#include "json/writer.hpp"
#include "platform/log.hpp"
#include "platform/os_error.hpp"
#include "platform/whole_file.hpp"

namespace tovren::settings {

std::mutex SETTINGS_STORE_LOCK;

namespace {

constexpr std::string_view app_states_file_name = "apps_state.json";
constexpr std::string_view installed_file_name = "installed.json";

// Far beyond any real data file: one larger is never read whole.
constexpr std::size_t max_file_size = 64u << 20;

// What reading a file may take beside its text: its tree at most a quarter more than the text,
// and no single token over a quarter of it (the tokenizer holds a token twice, with room to
// grow). A file then peaks at under four times its size while it is read into a record. Real
// files are a few kilobytes and stay far below the floors.
json::ParseOptions reading_limits(std::size_t text_size) {
  return json::ParseOptions{.max_tree_bytes = std::max<std::size_t>(16u << 20, text_size + text_size / 4),
                            .max_token_bytes = std::max<std::size_t>(4u << 20, text_size / 4)};
}

// What a data-folder file held: a record, or the reason there is none.
template <typename T>
struct FileContent {
  std::optional<T> record;
  bool missing = false;
  bool too_large = false;                       // present, larger than max_file_size, not read
  std::optional<std::string> unreadable_bytes;  // present, read, but not a record
  int read_error = 0;                           // present but could not be read
};

template <typename T, typename Reader>
FileContent<T> read_record_file(const std::filesystem::path& path, Reader reader) {
  FileContent<T> content;
  auto bytes = platform::read_whole_file(path, max_file_size);
  if (!bytes) {
    content.missing = bytes.error() == ENOENT;
    content.too_large = bytes.error() == EFBIG;
    if (content.too_large) {
      log::warn(log::lib_target, path.string() + " is larger than 64 MiB, far beyond any real settings, and is not read");
    } else if (!content.missing) {
      content.read_error = bytes.error();
    }
    return content;
  }
  auto record = json::read_text(*bytes, reader, reading_limits(bytes->size()));
  if (record) {
    content.record = std::move(*record);
  } else {
    log::warn(log::lib_target, path.string() + " does not read: " + record.error());
    content.unreadable_bytes = std::move(*bytes);
  }
  return content;
}

std::filesystem::path corrupt_copy_of(const std::filesystem::path& path) {
  std::filesystem::path copy = path;
  copy += ".corrupt";
  return copy;
}

// Keeps what the user had, so that a hand edit with a typo is not lost to the defaults.
std::expected<void, std::string> set_aside_as_corrupt(const std::filesystem::path& path, const std::string& bytes) {
  auto written = platform::write_file_durably(corrupt_copy_of(path), bytes);
  if (!written) log::warn(log::lib_target, "could not keep a copy of " + path.string() + ": " + written.error());
  return written;
}

// The same for a file too large to read: it is copied a piece at a time.
std::expected<void, std::string> set_aside_unread(const std::filesystem::path& path) {
  auto copied = platform::copy_file_durably(path, corrupt_copy_of(path));
  if (!copied) {
    log::warn(log::lib_target, "could not keep a copy of " + path.string() + ": " + copied.error());
    return std::unexpected(path.filename().string() + " is larger than 64 MiB and could not be kept aside as " +
                           corrupt_copy_of(path).filename().string() + ": " + copied.error());
  }
  return copied;
}

template <typename T>
std::expected<void, std::string> set_aside(const std::filesystem::path& path, const FileContent<T>& content) {
  if (content.too_large) return set_aside_unread(path);
  if (content.unreadable_bytes) return set_aside_as_corrupt(path, *content.unreadable_bytes);
  return {};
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
  if (!set_aside(path, content)) return defaults;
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
  if (auto kept = set_aside(path, content); !kept) return kept;
  AppStates states = content.record ? std::move(*content.record) : AppStates{};
  states.insert_or_assign(std::string(app_id), state);
  return platform::write_file_durably(path, json::write_pretty(to_json(states)));
}

void Store::remove_stale_temporaries() const { platform::remove_stale_temporaries(launcher_data_dir_path(m_env)); }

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
void remove_stale_temporaries() { current_user_store().remove_stale_temporaries(); }

std::optional<InstalledGameInfo> read_installed_info(std::string_view install_dir) {
  auto bytes = platform::read_whole_file(installed_file(install_dir), max_file_size);
  if (!bytes) return std::nullopt;
  auto info = json::read_text(*bytes, read_installed_game_info, reading_limits(bytes->size()));
  if (!info) return std::nullopt;
  return std::move(*info);
}

std::expected<void, std::string> write_installed_info(std::string_view install_dir, const InstalledGameInfo& info) {
  return platform::write_file_durably(installed_file(install_dir), json::write_pretty(to_json(info)));
}

}  // namespace tovren::settings
