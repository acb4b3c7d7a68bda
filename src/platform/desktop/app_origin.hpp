#pragma once
// The origin the page is served from, and the scheme behind it.

#include <string_view>

namespace tovren::desktop {

inline constexpr std::string_view app_scheme = "tovren";
inline constexpr std::string_view app_host = "localhost";

}  // namespace tovren::desktop
