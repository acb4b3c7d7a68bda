#include "platform/desktop/navigation_policy.hpp"

namespace tovren::desktop {

bool left_our_origin(std::string_view scheme, std::string_view host) {
  return !scheme.empty() && !(scheme == "tovren" && host == "localhost");
}

NavigationDecision decide_navigation(std::string_view scheme, std::string_view host, FrameKind frame) {
  const bool own_origin = scheme == "tovren" && host == "localhost";
  const bool web = scheme == "https" || scheme == "http";
  if (frame == FrameKind::main) {
    if (own_origin) return NavigationDecision::allow;
    return web && !host.empty() ? NavigationDecision::open_externally : NavigationDecision::block;
  }
  if (scheme == "https" || scheme == "about") return NavigationDecision::allow;
  return NavigationDecision::block;
}

}  // namespace tovren::desktop
