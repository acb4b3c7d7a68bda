#pragma once
// Where the page may go. The main frame stays on our own origin; web links open in the
// system browser; frames may show web pages (the page's policy narrows them to the video
// hosts) but never our own origin, so only the top frame reaches the bridge.

#include <string_view>

namespace tovren::desktop {

enum class NavigationDecision { allow, open_externally, block };
enum class FrameKind { main, sub };

NavigationDecision decide_navigation(std::string_view scheme, std::string_view host, FrameKind frame);

// The main frame's address changed to this one. Some navigations (about:blank, about:srcdoc)
// never reach decide_navigation; one that left our origin that way must bring the page back.
// The empty address of a page that has loaded nothing yet is no departure.
bool left_our_origin(std::string_view scheme, std::string_view host);

}  // namespace tovren::desktop
