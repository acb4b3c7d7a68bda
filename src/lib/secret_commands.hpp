#pragma once
// Bodies of the secret commands (get_secret, set_secret, delete_secret). Only the four names the
// page keeps are accepted; values are never logged.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secret_store.hpp"

namespace tovren::lib {

inline constexpr std::array<std::string_view, 4> SECRET_NAMES = {
    "web_api_token", "ai_gemini_api_key", "ai_claude_api_key", "ai_openai_api_key"};

// The process-wide store: the keyring for the names its index in the data folder lists, memory
// for this session where no keyring answers. Chosen at first use.
platform::SecretStore& session_secret_store();

// Against the process-wide store.
std::expected<std::optional<std::string>, std::string> get_secret(std::string_view name);
std::expected<void, std::string> set_secret(std::string_view name, std::string_view value);
std::expected<void, std::string> delete_secret(std::string_view name);

// The same against a given store.
std::expected<std::optional<std::string>, std::string> get_secret(platform::SecretStore& store,
                                                                   std::string_view name);
std::expected<void, std::string> set_secret(platform::SecretStore& store, std::string_view name,
                                            std::string_view value);
std::expected<void, std::string> delete_secret(platform::SecretStore& store, std::string_view name);

}  // namespace tovren::lib
