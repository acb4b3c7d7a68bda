/*
 * Guards access to a secret store with a fixed list of accepted names. The overloads without a
 * store check the name, fetch the process-wide store and forward to the overloads that take one,
 * which check again before touching it. Failures travel back as error text in std::expected.
 */
#include "lib/secret_commands.hpp"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "platform/indexed_secret_store.hpp"
#include "settings/store.hpp"

namespace tovren::lib {
namespace {

std::expected<void, std::string> check_name(std::string_view name) {
  // The match is exact and case-sensitive: "web_api_token" passes, "Web_API_Token" is refused. The
  // error text repeats the name, so callers must not pass a secret's value here.
  if (std::ranges::find(SECRET_NAMES, name) == SECRET_NAMES.end()) {
    return std::unexpected(fmt::format("Unknown secret name: {}", name));
  }
  return {};
}

constexpr std::string_view keyring_index_file_name = "keyring_index.json";

}  // namespace

platform::SecretStore& session_secret_store() {
  // Initialisation of a function-local static runs once even when threads race here; later callers
  // wait for the first to finish. If it throws, the next call tries again.
  static const std::unique_ptr<platform::SecretStore> store = [] {
    const std::filesystem::path data = settings::launcher_data_dir();
    platform::SecretIndexOptions options;
    options.index_path = data / keyring_index_file_name;
    options.names.assign(SECRET_NAMES.begin(), SECRET_NAMES.end());
    // Every launcher writes its settings at its first start: a data folder without them has
    // never been used, so nothing of it can be in the keyring.
    std::error_code error;
    // exists also returns false when the check itself fails, for example on denied access. Testing
    // error keeps such a folder from being taken for a new one.
    options.starts_empty = !std::filesystem::exists(data / settings::settings_file_name, error) && !error;
    options.open_keyring = platform::make_libsecret_store;
    return platform::make_indexed_secret_store(std::move(options));
  }();
  return *store;
}

std::expected<std::optional<std::string>, std::string> get_secret(platform::SecretStore& store,
                                                                   std::string_view name) {
  if (auto valid = check_name(name); !valid) return std::unexpected(valid.error());
  return store.get(name);
}

std::expected<void, std::string> set_secret(platform::SecretStore& store, std::string_view name,
                                            std::string_view value) {
  if (auto valid = check_name(name); !valid) return valid;
  return store.set(name, value);
}

std::expected<void, std::string> delete_secret(platform::SecretStore& store, std::string_view name) {
  if (auto valid = check_name(name); !valid) return valid;
  return store.remove(name);
}

std::expected<std::optional<std::string>, std::string> get_secret(std::string_view name) {
  // Checked before session_secret_store() is evaluated, so an unknown name is refused without
  // building the store or touching the data folder.
  if (auto valid = check_name(name); !valid) return std::unexpected(valid.error());
  return get_secret(session_secret_store(), name);
}

std::expected<void, std::string> set_secret(std::string_view name, std::string_view value) {
  if (auto valid = check_name(name); !valid) return valid;
  return set_secret(session_secret_store(), name, value);
}

std::expected<void, std::string> delete_secret(std::string_view name) {
  if (auto valid = check_name(name); !valid) return valid;
  return delete_secret(session_secret_store(), name);
}

}  // namespace tovren::lib
