/*
 * Checks how a URL is split into scheme and host, how a redirect location is resolved against the
 * URL that sent it, and which hosts count as loopback. The inputs are literal texts and nothing
 * touches the network. The cases lean on addresses where a loose text match would settle on the
 * wrong host.
 */
#include "platform/url_parts.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tovren::platform::http {
namespace {

TEST(UrlParts, SchemeAndHost) {
  struct Case {
    std::string url;
    std::optional<std::pair<std::string, std::string>> origin;
  };
  const std::vector<Case> cases = {
      {"https://Downloads.Example:8443/a?b#c", std::pair{"https", "downloads.example"}},
      {"HTTP://127.0.0.1/x", std::pair{"http", "127.0.0.1"}},
      {"http://[::1]:80/x", std::pair{"http", "[::1]"}},
      {"https://user:pw@cdn.example/x", std::pair{"https", "cdn.example"}},
      {"https://localhost@evil.test/x", std::pair{"https", "evil.test"}},
      {"file:///etc/passwd", std::nullopt},
      {"no-scheme.example/x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto origin = url_origin(c.url);
    ASSERT_EQ(origin.has_value(), c.origin.has_value());
    if (origin) EXPECT_EQ(std::pair(origin->scheme, origin->host), *c.origin);
  }
}

TEST(UrlParts, RedirectTargets) {
  // A relative target replaces the last path segment and drops the old query: /dir/file?q=1 with
  // other gives /dir/other.
  EXPECT_EQ(redirect_target("https://a.example/dir/file?q=1", "other"), "https://a.example/dir/other");
  EXPECT_EQ(redirect_target("https://a.example/dir/file", "/root"), "https://a.example/root");
  EXPECT_EQ(redirect_target("https://a.example/dir/file", "//b.example/x"), "https://b.example/x");
  EXPECT_EQ(redirect_target("https://a.example/dir/file", "http://c.example/y"), "http://c.example/y");
}

TEST(UrlParts, LoopbackHosts) {
  for (const std::string host : {"127.0.0.1", "localhost", "[::1]"}) EXPECT_TRUE(is_loopback_host(host)) << host;
  // The whole host must match, so a loopback name used as a prefix is refused.
  for (const std::string host : {"127.0.0.1.evil.test", "localhost.evil.test", "10.0.0.1", ""}) {
    EXPECT_FALSE(is_loopback_host(host)) << host;
  }
}

}  // namespace
}  // namespace tovren::platform::http
