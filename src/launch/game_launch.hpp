#pragma once
// Starting an installed game: the loopback server's port, the player's identity and the game's
// key go to the game both in its environment and on its command line; a watcher reports its
// exit.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/event_emitter.hpp"
#include "platform/process.hpp"

namespace tovren::launch {

// The arguments of `launch_game`, in the order of its keys (the command layer builds the request
// from its decoded arguments in that order). An absent optional is JSON null or a missing key; a
// present one is used as received, even when empty. The page sends the title's install folder,
// and the executable must then lie inside it once links are resolved.
struct LaunchRequest {
  std::string executable_path;
  std::string working_dir;
  std::vector<std::string> extra_args;
  std::optional<std::string> app_id;
  std::optional<std::string> user_id;
  std::optional<std::string> display_name;
  std::optional<std::string> email;
  std::optional<std::string> session_id;
  std::optional<std::string> install_dir;
  // Not the page's: the key that ties the game to the account it starts under (the game server
  // refuses it once that account has signed out), and what to call once the game has exited or
  // could not start.
  std::optional<std::string> game_key{};
  std::function<void()> on_exit{};
};

// What the game is started with, before anything is started: program, folder, environment,
// arguments, null streams and a process group of its own.
platform::ProcessSpec game_process_spec(const LaunchRequest& request);

// Starts the game and its exit watcher and returns the game's process id.
std::expected<std::uint32_t, std::string> spawn_game_process(const desktop::EventEmitterPtr& events,
                                                             LaunchRequest request);

}  // namespace tovren::launch
