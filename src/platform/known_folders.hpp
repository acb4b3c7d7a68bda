#pragma once
// The per-user folders the launcher keeps its files in. On Windows they are known folders of
// the shell; on Linux they follow the XDG base-directory rules. Everything they look at comes
// through `UserEnvironment`, so tests can give their own.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovren::platform {

struct UserEnvironment {
  // The raw bytes of an environment variable, or none when it is not set.
  std::function<std::optional<std::string>(std::string_view name)> variable;
  // The home folder the user database gives for the current account, or none.
  std::function<std::optional<std::filesystem::path>()> account_home;

  static UserEnvironment current();
};

// Where per-user configuration roams: $XDG_CONFIG_HOME when it is absolute, else $HOME/.config,
// else the account home's .config; none when no home can be found at all.
std::optional<std::filesystem::path> roaming_app_data_dir(const UserEnvironment& env = UserEnvironment::current());

// Where per-user data lives (games are data, not configuration): $XDG_DATA_HOME when absolute,
// else $HOME/.local/share, else the account home's .local/share; none when no home is found.
std::optional<std::filesystem::path> user_data_dir(const UserEnvironment& env = UserEnvironment::current());

}  // namespace tovren::platform
