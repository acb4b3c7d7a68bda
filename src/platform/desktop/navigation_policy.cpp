/*
 * Decides by exact, case-sensitive comparison of scheme and host, so callers must pass both
 * already normalised.
 */
#include "platform/desktop/navigation_policy.hpp"

#include "platform/desktop/app_origin.hpp"

namespace tovren::desktop {

bool left_our_origin(std::string_view scheme, std::string_view host) {
  return !scheme.empty() && !(scheme == app_scheme && host == app_host);
}

NavigationDecision decide_navigation(std::string_view scheme, std::string_view host, FrameKind frame) {
  const bool own_origin = scheme == app_scheme && host == app_host;
  const bool web = scheme == "https" || scheme == "http";
  if (frame == FrameKind::main) {
    if (own_origin) return NavigationDecision::allow;
    // An http or https address without a host is blocked, as is a scheme such as mailto, and
    // neither is handed to the system browser.
    return web && !host.empty() ? NavigationDecision::open_externally : NavigationDecision::block;
  }
  if (scheme == "https" || scheme == "about") return NavigationDecision::allow;
  return NavigationDecision::block;
}

}  // namespace tovren::desktop
