#include "lib/secret_commands.hpp"

#include <gtest/gtest.h>

namespace tovren::lib {
namespace {

TEST(SecretCommands, AcceptOnlyTheFourNames) {
  struct Case {
    std::string_view name;
    bool accepted;
  };
  const Case cases[] = {
      {"web_api_token", true},      {"ai_gemini_api_key", true}, {"ai_claude_api_key", true},
      {"ai_openai_api_key", true},  {"", false},                 {"WEB_API_TOKEN", false},
      {"web_api_token ", false},    {"tovren_launcher_token", false},
  };
  for (const auto& c : cases) {
    auto store = platform::make_memory_secret_store();
    const std::string refusal = "Unknown secret name: " + std::string(c.name);
    auto set = set_secret(*store, c.name, "v");
    auto get = get_secret(*store, c.name);
    auto del = delete_secret(*store, c.name);
    if (c.accepted) {
      EXPECT_TRUE(set) << c.name;
      EXPECT_EQ(get.value(), "v") << c.name;
      EXPECT_TRUE(del) << c.name;
      EXPECT_EQ(get_secret(*store, c.name).value(), std::nullopt) << c.name;
    } else {
      EXPECT_EQ(set.error(), refusal);
      EXPECT_EQ(get.error(), refusal);
      EXPECT_EQ(del.error(), refusal);
    }
  }
}

TEST(SecretCommands, RefuseUnknownNamesBeforeTouchingTheSessionStore) {
  EXPECT_EQ(get_secret("other").error(), "Unknown secret name: other");
  EXPECT_EQ(set_secret("other", "x").error(), "Unknown secret name: other");
  EXPECT_EQ(delete_secret("other").error(), "Unknown secret name: other");
}

}  // namespace
}  // namespace tovren::lib
