/*
 * Finds the user's configuration and data folders from environment variables, falling back on the
 * user database. Both public functions go through xdg_folder, which tries the XDG variable, then
 * HOME, then the account's home. The folders are only named here, not created or tested for
 * existence.
 */
#include "platform/known_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tovren::platform {
namespace {

std::optional<std::filesystem::path> account_home_from_passwd() {
  // sysconf gives -1 when it has no suggestion, hence the 16384 fallback.
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // ERANGE means the entry did not fit. From 16384 bytes the buffer doubles up to six times, to 1
  // MiB, and then the search gives up.
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (!found || !found->pw_dir || !*found->pw_dir) return std::nullopt;
  // pw_dir points into `buffer`, so the path must copy it before this function returns.
  return std::filesystem::path(found->pw_dir);
}

// XDG base directories: a relative value is to be ignored, as if unset.
std::optional<std::filesystem::path> xdg_folder(const UserEnvironment& env, std::string_view variable,
                                                const std::filesystem::path& below_home) {
  if (auto value = env.variable(variable); value && !value->empty() && value->front() == '/')
    return std::filesystem::path(*value);
  if (auto home = env.variable("HOME"); home && !home->empty()) return std::filesystem::path(*home) / below_home;
  // account_home may be left unset in a caller's own environment; calling an empty std::function
  // would throw.
  if (auto home = env.account_home ? env.account_home() : std::nullopt; home && !home->empty())
    return *home / below_home;
  return std::nullopt;
}

}  // namespace

UserEnvironment UserEnvironment::current() {
  return UserEnvironment{
      .variable = [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a null-terminated name, hence the temporary string. The result is copied
        // because later changes to the environment may invalidate the pointer.
        const char* value = std::getenv(std::string(name).c_str());
        if (!value) return std::nullopt;
        return std::string(value);
      },
      .account_home = account_home_from_passwd,
  };
}

std::optional<std::filesystem::path> roaming_app_data_dir(const UserEnvironment& env) {
  return xdg_folder(env, "XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> user_data_dir(const UserEnvironment& env) {
  return xdg_folder(env, "XDG_DATA_HOME", ".local/share");
}

}  // namespace tovren::platform
