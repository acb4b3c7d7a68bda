#include "lib/secret_commands.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace tovren::lib {
namespace {

std::expected<void, std::string> check_name(std::string_view name) {
  if (std::ranges::find(SECRET_NAMES, name) == SECRET_NAMES.end()) {
    return std::unexpected(fmt::format("Unknown secret name: {}", name));
  }
  return {};
}

}  // namespace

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
  if (auto valid = check_name(name); !valid) return std::unexpected(valid.error());
  return get_secret(platform::session_secret_store(), name);
}

std::expected<void, std::string> set_secret(std::string_view name, std::string_view value) {
  if (auto valid = check_name(name); !valid) return valid;
  return set_secret(platform::session_secret_store(), name, value);
}

std::expected<void, std::string> delete_secret(std::string_view name) {
  if (auto valid = check_name(name); !valid) return valid;
  return delete_secret(platform::session_secret_store(), name);
}

}  // namespace tovren::lib
