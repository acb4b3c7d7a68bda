/*
 * Checks the settings derived for the embedded browser engine: sandbox, remote debugging endpoint,
 * Chromium flags and storage folder. The inputs, such as the user id and environment-style
 * strings, are passed as arguments, so no test has to change the process environment. A null
 * pointer stands for an unset variable.
 */
#include "platform/desktop/chromium_settings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tovren::desktop {
namespace {

TEST(EngineEnvironment, SandboxIsOffExactlyForRoot) {
  for (uid_t user : {0u, 1u, 1000u, 65534u}) {
    auto env = engine_environment(user, "", nullptr);
    ASSERT_TRUE(env);
    EXPECT_EQ(env->disable_sandbox, user == 0) << user;
  }
}

TEST(EngineEnvironment, DevToolsListenOnLoopbackOnlyForAValidPort) {
  struct Case {
    const char* value;
    bool ok;
    std::optional<std::string> endpoint;
  };
  // Unset and empty both succeed with no endpoint. Otherwise the whole text must be a port from 1
  // to 65535, so 65536, a sign, a leading space or trailing letters fail. The {} in failing rows
  // is never compared.
  const Case cases[] = {
      {nullptr, true, std::nullopt}, {"", true, std::nullopt},      {"9222", true, "127.0.0.1:9222"},
      {"1", true, "127.0.0.1:1"},    {"65535", true, "127.0.0.1:65535"}, {"0", false, {}},
      {"65536", false, {}},          {"12ab", false, {}},           {"-1", false, {}},
      {" 9222", false, {}},          {"0.0.0.0:9222", false, {}},
  };
  for (const auto& c : cases) {
    auto env = engine_environment(1000, "", c.value);
    EXPECT_EQ(env.has_value(), c.ok) << (c.value ? c.value : "(unset)");
    if (env) {
      EXPECT_EQ(env->remote_debugging, c.endpoint) << (c.value ? c.value : "(unset)");
    }
  }
}

TEST(EngineEnvironment, KeepsFlagsAlreadyGivenAfterOurs) {
  auto env = engine_environment(1000, "--use-fake-ui-for-media-stream", nullptr);
  ASSERT_TRUE(env);
  EXPECT_NE(env->chromium_flags.find("--renderer-process-limit=1"), std::string::npos);
  EXPECT_NE(env->chromium_flags.find("WebRtcHideLocalIpsWithMdns"), std::string::npos);
  EXPECT_NE(env->chromium_flags.find("--disable-background-timer-throttling"), std::string::npos);
  // The last match must start exactly one flag length before the end: the flag has 30 characters,
  // so in a 200-character string it must start at 170, with nothing after it.
  EXPECT_EQ(env->chromium_flags.rfind("--use-fake-ui-for-media-stream"),
            env->chromium_flags.size() - std::string_view("--use-fake-ui-for-media-stream").size());
}

// Loopback candidates and fake capture devices are for tests, which add them through the
// environment; a shipped launcher must never have them.
TEST(EngineEnvironment, ShipsNoTestOnlyMediaFlags) {
  // No flags are passed in, so any found here would come from engine_environment itself.
  auto env = engine_environment(1000, "", nullptr);
  ASSERT_TRUE(env);
  for (const char* flag : {"--allow-loopback-in-peer-connection", "--use-fake-device-for-media-stream",
                           "--use-fake-ui-for-media-stream"}) {
    EXPECT_EQ(env->chromium_flags.find(flag), std::string::npos) << flag;
  }
}

}  // namespace
}  // namespace tovren::desktop

namespace tovren::desktop {
namespace {

TEST(WebviewStorageFolder, FollowsTheDataHome) {
  struct Case {
    const char* data_home;
    const char* home;
    std::optional<std::filesystem::path> expected;
  };
  // The data home counts only when it is an absolute path; unset, empty or relative values fall
  // back to .local/share under home. With home unset or relative as well, there is no folder to
  // return.
  const Case cases[] = {
      {"/d", "/h", "/d/TovrenGames/webview"},
      {nullptr, "/h", "/h/.local/share/TovrenGames/webview"},
      {"", "/h", "/h/.local/share/TovrenGames/webview"},
      {"relative", "/h", "/h/.local/share/TovrenGames/webview"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "relative", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(webview_storage_folder(c.data_home, c.home), c.expected)
        << (c.data_home ? c.data_home : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace tovren::desktop
