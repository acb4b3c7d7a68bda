#pragma once
// The application context as the desktop framework is built from it: the names, the window
// `main`, the icon, and the embedded asset table serving the page's files.

#include "context/app_context.hpp"
#include "platform/desktop/app_description.hpp"

namespace tovren::context {

desktop::AppDescription describe_for_desktop(AppContext context);

}  // namespace tovren::context
