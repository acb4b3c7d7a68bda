#include "platform/desktop/navigation_policy.hpp"

#include <gtest/gtest.h>

namespace tovren::desktop {
namespace {

TEST(NavigationPolicy, KeepsTheMainFrameHomeAndFramesOffOurOrigin) {
  using D = NavigationDecision;
  struct Case {
    const char* scheme;
    const char* host;
    FrameKind frame;
    D expected;
  };
  const Case cases[] = {
      {"tovren", "localhost", FrameKind::main, D::allow},
      {"tovren", "other", FrameKind::main, D::block},
      {"https", "example.com", FrameKind::main, D::open_externally},
      {"http", "example.com", FrameKind::main, D::open_externally},
      {"https", "", FrameKind::main, D::block},
      {"file", "", FrameKind::main, D::block},
      {"data", "", FrameKind::main, D::block},
      {"javascript", "", FrameKind::main, D::block},
      {"about", "", FrameKind::main, D::block},
      {"mailto", "", FrameKind::main, D::block},
      {"https", "www.youtube-nocookie.com", FrameKind::sub, D::allow},
      {"about", "", FrameKind::sub, D::allow},
      {"tovren", "localhost", FrameKind::sub, D::block},
      {"http", "example.com", FrameKind::sub, D::block},
      {"file", "", FrameKind::sub, D::block},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_navigation(c.scheme, c.host, c.frame), c.expected)
        << c.scheme << "://" << c.host << (c.frame == FrameKind::main ? " main" : " sub");
  }
}

TEST(NavigationPolicy, AMainFrameThatEndsUpElsewhereGoesHome) {
  struct Case {
    const char* scheme;
    const char* host;
    bool left;
  };
  // An empty scheme with an empty host does not count as having left, but about and data with the
  // same empty host do.
  const Case cases[] = {
      {"tovren", "localhost", false}, {"", "", false},          {"about", "", true},
      {"data", "", true},             {"tovren", "other", true}, {"https", "example.com", true},
      {"chrome-error", "chromewebdata", true},
  };
  for (const auto& c : cases) EXPECT_EQ(left_our_origin(c.scheme, c.host), c.left) << c.scheme << "://" << c.host;
}

}  // namespace
}  // namespace tovren::desktop
