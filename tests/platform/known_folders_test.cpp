/*
 * Checks how the per-user configuration and data folders are worked out from environment variables
 * and the account's home folder. The table test builds a UserEnvironment from fixed values, so its
 * results do not depend on the machine, while the last test reads the real process environment.
 */
#include "platform/known_folders.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tovren::platform {
namespace {

// Both lambdas capture by value, so the result stays usable after the arguments are gone. A name
// missing from the map gives nullopt and one mapped to "" gives an empty string, so cases can tell
// unset from empty.
UserEnvironment environment(std::map<std::string, std::string> variables,
                            std::optional<std::filesystem::path> account_home) {
  return UserEnvironment{
      .variable = [variables](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(std::string(name));
        return found == variables.end() ? std::nullopt : std::optional(found->second);
      },
      .account_home = [account_home] { return account_home; },
  };
}

TEST(KnownFolders, FollowTheBaseDirectoryRules) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> variables;
    std::optional<std::filesystem::path> account_home;
    std::optional<std::filesystem::path> roaming;
    std::optional<std::filesystem::path> data;
  };
  // In the second case "cfg" and "./data" are relative, so HOME decides and /home/u gives
  // /home/u/.config. The account home "/acct" shows up only where HOME is missing or empty.
  const std::vector<Case> cases = {
      {"absolute XDG values win",
       {{"XDG_CONFIG_HOME", "/x/cfg"}, {"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}}, "/acct",
       "/x/cfg", "/x/data"},
      {"relative XDG values are ignored",
       {{"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "./data"}, {"HOME", "/home/u"}}, "/acct",
       "/home/u/.config", "/home/u/.local/share"},
      {"empty XDG values are ignored", {{"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
       std::nullopt, "/home/u/.config", "/home/u/.local/share"},
      {"account home when HOME is unset", {}, "/acct", "/acct/.config", "/acct/.local/share"},
      {"account home when HOME is empty", {{"HOME", ""}}, "/acct", "/acct/.config", "/acct/.local/share"},
      {"nothing at all", {}, std::nullopt, std::nullopt, std::nullopt},
      {"an empty account home counts as none", {}, std::filesystem::path(), std::nullopt, std::nullopt},
      {"one variable set, the other from HOME", {{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}}, std::nullopt,
       "/h/.config", "/d"},
  };
  for (const auto& c : cases) {
    UserEnvironment env = environment(c.variables, c.account_home);
    EXPECT_EQ(roaming_app_data_dir(env), c.roaming) << c.name;
    EXPECT_EQ(user_data_dir(env), c.data) << c.name;
  }
}

TEST(KnownFolders, TheProcessEnvironmentIsRead) {
  UserEnvironment env = UserEnvironment::current();
  const char* home = std::getenv("HOME");
  // getenv gives null for an unset name, and a std::string must not be built from null.
  EXPECT_EQ(env.variable("HOME"), home ? std::optional<std::string>(home) : std::nullopt);
  EXPECT_EQ(env.variable("TOVREN_SURELY_UNSET_VARIABLE"), std::nullopt);
  auto account = env.account_home();
  ASSERT_TRUE(account.has_value());  // every account running the tests has one
  EXPECT_TRUE(account->is_absolute());
}

}  // namespace
}  // namespace tovren::platform
