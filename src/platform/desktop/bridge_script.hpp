#pragma once
// The script injected into the top frame of our own origin before the page's scripts run.

#include <string_view>

namespace tovren::desktop {

extern const std::string_view bridge_script;

}  // namespace tovren::desktop
