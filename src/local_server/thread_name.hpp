#pragma once
// Names the calling thread, as system monitors and debuggers show it.

#include <string_view>

namespace tovren::local_server {

void name_current_thread(std::string_view name);

}  // namespace tovren::local_server
