/*
 * Pins down which addresses the updater may download from, by comparing check_update_url and
 * check_update_redirect with tables of URLs and the exact refusal text expected. An UpdateSource
 * supplies the allowed hosts and says whether plain http to loopback is accepted. Direct URLs are
 * tried under both plain http settings, redirects under the looser one, and the last test checks
 * the real deployment's source. An empty expected string means the URL is allowed.
 */
#include "updater/update_url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tovren/deployment.hpp"

namespace tovren::updater {
namespace {

const std::string not_https = "Launcher updates are only downloaded from https:// addresses";
// The message lists the source's hosts in order, so this text only fits deployment_like and
// sources that copy its hosts.
const std::string not_ours =
    "Launcher updates are only downloaded from this launcher's own servers (downloads.tovren.invalid, "
    "api.tovren.invalid)";
const UpdateSource deployment_like{{"downloads.tovren.invalid", "api.tovren.invalid"}, PlainHttp::refused};

TEST(UpdateUrl, OnlyHttpsFromTheDeploymentsHosts) {
  struct Case {
    std::string url;
    std::string refused;                     // the rule it breaks; empty when allowed
    std::string refused_with_loopback_http;  // the same with plain http to loopback allowed
  };
  const std::vector<Case> cases = {
      {"https://downloads.tovren.invalid/launcher-0.2.0", "", ""},
      {"HTTPS://DOWNLOADS.tovren.invalid/launcher", "", ""},
      {"https://downloads.tovren.invalid:8443/launcher", "", ""},
      {"https://api.tovren.invalid/api/launcher/releases/3/file", "", ""},
      {"https://evil.test/launcher", not_ours, not_ours},
      {"https://downloads.tovren.invalid.evil.test/launcher", not_ours, not_ours},
      {"https://downloads.tovren.invalid@evil.test/launcher", not_ours, not_ours},
      {"http://downloads.tovren.invalid/launcher", not_https, not_https},
      {"http://127.0.0.1:8080/launcher", not_https, not_ours},
      {"http://127.0.0.1.evil.example/launcher", not_https, not_https},
      {"ftp://downloads.tovren.invalid/launcher", not_https, not_https},
      {"file:///tmp/launcher", not_https, not_https},
      {"downloads.tovren.invalid/launcher", not_https, not_https},
      {"https://", not_https, not_https},
      {"", not_https, not_https},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto strict = check_update_url(c.url, deployment_like);
    // error() is read only on refusal. The full message is the rule followed by the URL as given,
    // so an empty URL ends in: not from "".
    EXPECT_EQ(strict ? "" : strict.error(), c.refused.empty() ? "" : c.refused + ", not from \"" + c.url + "\"");
    const UpdateSource loopback{deployment_like.hosts, PlainHttp::allowed_on_loopback};
    const auto lenient = check_update_url(c.url, loopback);
    EXPECT_EQ(lenient ? "" : lenient.error(),
              c.refused_with_loopback_http.empty() ? "" : c.refused_with_loopback_http + ", not from \"" + c.url + "\"");
  }
}

TEST(UpdateUrl, PlainHttpToLoopbackNeedsItsHostListedToo) {
  const UpdateSource tests{{"127.0.0.1"}, PlainHttp::allowed_on_loopback};
  EXPECT_TRUE(check_update_url("http://127.0.0.1:8080/launcher", tests));
  EXPECT_FALSE(check_update_url("http://localhost:8080/launcher", tests));
  EXPECT_FALSE(check_update_url("http://[::1]:8080/launcher", tests));
}

TEST(UpdateUrl, RedirectsLandOnHttpsAtTheDeploymentsHosts) {
  const UpdateSource tests{{"127.0.0.1", "downloads.tovren.invalid"}, PlainHttp::allowed_on_loopback};
  struct Case {
    std::string from;
    std::string to;
    std::string refused;
  };
  const std::vector<Case> cases = {
      {"https://downloads.tovren.invalid/a", "https://downloads.tovren.invalid/b", ""},
      {"http://127.0.0.1:1/a", "https://downloads.tovren.invalid/b", ""},
      {"https://downloads.tovren.invalid/a", "http://downloads.tovren.invalid/b", not_https},
      {"https://downloads.tovren.invalid/a", "http://127.0.0.1:1/b", not_https},
      {"http://127.0.0.1:1/a", "http://127.0.0.1:1/b", not_https},
      {"https://downloads.tovren.invalid/a", "https://cdn.evil.test/b",
       "Launcher updates are only downloaded from this launcher's own servers (127.0.0.1, downloads.tovren.invalid)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    const auto checked = check_update_redirect(c.from, c.to, tests);
    EXPECT_EQ(checked ? "" : checked.error(),
              c.refused.empty() ? "" : "the redirect to \"" + c.to + "\" was refused: " + c.refused);
  }
}

TEST(UpdateUrl, TheDeploymentsHostsAreItsDownloadAndWebApiHosts) {
  const UpdateSource source = UpdateSource::deployment();
  EXPECT_EQ(source.plain_http, PlainHttp::refused);
  EXPECT_TRUE(check_update_url("https://" + std::string(deployment::download_host) + "/launcher", source));
  // api_base_url carries its own scheme, so this also fails if it is ever configured as plain
  // http.
  EXPECT_TRUE(check_update_url(std::string(deployment::api_base_url) + "/launcher/releases/1/file", source));
  EXPECT_FALSE(check_update_url("https://evil.test/launcher", source));
}

}  // namespace
}  // namespace tovren::updater
