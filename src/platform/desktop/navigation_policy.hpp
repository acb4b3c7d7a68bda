#pragma once
// Where the page may go. The main frame stays on our own origin; web links open in the
// system browser; frames may show web pages (the page's policy narrows them to the video
// hosts) but never our own origin, so only the top frame reaches the bridge.

#include <string_view>

namespace tovren::desktop {

enum class NavigationDecision { allow, open_externally, block };
enum class FrameKind { main, sub };

NavigationDecision decide_navigation(std::string_view scheme, std::string_view host, FrameKind frame);

}  // namespace tovren::desktop
