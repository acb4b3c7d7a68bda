#pragma once
// Starting an editor or a custom project with the editor launch environment (the local game
// server's port, the optional title and player identity and the game key) and handing it to an
// exit watcher, which tells the page through `game-process-exited` when it ends.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/event_emitter.hpp"

namespace tovren::engines {

// What the started program is told about the launch, each part only when given.
struct LaunchIdentity {
  std::optional<std::string> app_id{};
  std::optional<std::string> user_id{};
  std::optional<std::string> display_name{};
  std::optional<std::string> game_key{};
};

// TOVREN_LAUNCHER_PORT, then TOVREN_LAUNCHER_APP_ID, _USER_ID, _DISPLAY_NAME and _GAME_KEY,
// each when given.
std::vector<std::pair<std::string, std::string>> editor_launch_environment(const LaunchIdentity& identity);

// The started process's id, or the start failure's text ("program not found", "No such file or
// directory (os error 2)", …), which the caller puts into its own message.
std::expected<std::uint32_t, std::string> start_watched_process(const desktop::EventEmitterPtr& events,
                                                                 std::string program, std::vector<std::string> args,
                                                                 std::string working_dir, LaunchIdentity identity);

}  // namespace tovren::engines
