#pragma once
// Set once when the launcher is on its way out (tray Quit, self-update); from then on a close
// request closes the window instead of hiding it.

#include <atomic>

namespace tovren::lib {

inline std::atomic<bool> APP_EXITING{false};

}  // namespace tovren::lib
