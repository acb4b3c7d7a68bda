/*
 * Pins down where packages may be downloaded from, for a starting URL and for a redirect between
 * two URLs. Both checks return a result that holds a value when allowed; the redirect check's
 * error text is compared too.
 */
#include "packages/package_source.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovren::packages {
namespace {

TEST(PackageSource, Addresses) {
  struct Case {
    std::string url;
    bool allowed;
  };
  // Plain http passes only when the real host is this computer. A name that merely begins with
  // localhost fails, and so does a loopback address before '@', since that part is user info and
  // the host follows it. The scheme matches in any letter case.
  const std::vector<Case> cases = {
      {"https://downloads.tovren.invalid/game.zip", true},
      {"HTTPS://cdn.example/game.zip", true},
      {"http://127.0.0.1:27090/api/builds/game.zip", true},
      {"http://localhost:8080/game.zip", true},
      {"http://[::1]:8080/game.zip", true},
      {"http://downloads.tovren.invalid/game.zip", false},
      {"http://localhost.evil.test/game.zip", false},
      {"http://127.0.0.1@evil.test/game.zip", false},
      {"ftp://127.0.0.1/game.zip", false},
      {"file:///tmp/game.zip", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(check_package_url(c.url).has_value(), c.allowed) << c.url;
}

TEST(PackageSource, RedirectsNeverLeaveHttpsNorThisComputer) {
  struct Case {
    std::string from;
    std::string to;
    bool allowed;
  };
  // The starting point matters: loopback http may move to https, but https may not drop to
  // loopback http, though that target is allowed as a starting URL.
  const std::vector<Case> cases = {
      {"https://downloads.tovren.invalid/a", "https://cdn.example/b", true},
      {"http://127.0.0.1:1/a", "http://127.0.0.1:1/b", true},
      {"http://127.0.0.1:1/a", "https://cdn.example/b", true},
      {"https://downloads.tovren.invalid/a", "http://cdn.example/b", false},
      {"https://downloads.tovren.invalid/a", "http://127.0.0.1:1/b", false},
      {"http://127.0.0.1:1/a", "http://cdn.example/b", false},
      {"https://downloads.tovren.invalid/a", "ftp://cdn.example/b", false},
  };
  for (const auto& c : cases) {
    const auto checked = check_package_redirect(c.from, c.to);
    EXPECT_EQ(checked.has_value(), c.allowed) << c.from << " -> " << c.to;
    if (!checked) {
      EXPECT_EQ(checked.error(), "the redirect to \"" + c.to +
                                     "\" was refused: packages are only downloaded over https (plain http only from "
                                     "this computer)");
    }
  }
}

}  // namespace
}  // namespace tovren::packages
