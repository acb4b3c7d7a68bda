#pragma once
// The new build's word that it runs. A self-update starts the new build with its standard
// output on a pipe and `TOVREN_LAUNCHER_CONFIRM_START` set; the new build writes "started" there
// as the first step of its start-up, once its program and libraries have loaded, and only then
// waits for the old one to end. The old launcher quits only on that word; a build that ends
// first, or keeps silent past the limit, is taken as one that does not start.

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "platform/process.hpp"

namespace tovren::updater {

inline constexpr std::string_view confirm_start_variable = "TOVREN_LAUNCHER_CONFIRM_START";

// In the new build: says "started" when asked to, then points standard output at the null
// device and drops the variable, so neither outlives the hand-over.
void confirm_start();

// In the old launcher: waits for the child's word. Errors:
//   "it ended with exit code 3" / "it did not say within 30 seconds that it started, so it was
//   stopped", for the caller to complete.
std::expected<void, std::string> await_start(platform::Child& child, std::chrono::milliseconds limit);

}  // namespace tovren::updater
