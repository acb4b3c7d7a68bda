#include "updater/update_url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovren::updater {
namespace {

TEST(UpdateUrl, OnlyHttpsUnlessLoopbackHttpIsAllowed) {
  struct Case {
    std::string url;
    bool allowed;
    bool allowed_with_loopback_http;
  };
  const std::vector<Case> cases = {
      {"https://downloads.tovren.invalid/launcher-0.2.0", true, true},
      {"HTTPS://downloads.tovren.invalid/launcher", true, true},
      {"http://downloads.tovren.invalid/launcher", false, false},
      {"http://127.0.0.1:8080/launcher", false, true},
      {"http://localhost:8080/launcher", false, true},
      {"http://[::1]:8080/launcher", false, true},
      {"http://127.0.0.1.evil.example/launcher", false, false},
      {"http://localhost@evil.example/launcher", false, false},
      {"ftp://downloads.tovren.invalid/launcher", false, false},
      {"file:///tmp/launcher", false, false},
      {"downloads.tovren.invalid/launcher", false, false},
      {"https://", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto strict = check_update_url(c.url, PlainHttp::refused);
    EXPECT_EQ(strict.has_value(), c.allowed);
    EXPECT_EQ(check_update_url(c.url, PlainHttp::allowed_on_loopback).has_value(), c.allowed_with_loopback_http);
    if (!strict) {
      EXPECT_EQ(strict.error(),
                "Launcher updates are only downloaded from https:// addresses, not from \"" + c.url + "\"");
    }
  }
}

}  // namespace
}  // namespace tovren::updater
