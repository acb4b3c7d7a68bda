#pragma once
// Watching children until they end: games and editors get a watcher that tells the page when
// they exit; tool processes whose end nobody waits for get a reaper, so none is left a zombie.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/desktop/event_emitter.hpp"
#include "platform/process.hpp"

namespace tovren::launch {

struct WatchJob {
  desktop::EventEmitterPtr events;
  platform::Child child;
  std::uint32_t pid = 0;
  std::optional<std::string> app_id;
  // Told of the exit before the page is.
  std::function<void()> on_exit{};
};

// The payload of `game-process-exited`: {"appId":…,"pid":…}, appId null when absent.
std::string game_process_exited_payload(const std::optional<std::string>& app_id, std::uint32_t pid);

// Waits for the child without a time limit, then emits `game-process-exited`. A failed wait
// counts as an exit: the page must still hear that the game is gone.
void watch_game_process(WatchJob job);

// Runs `watch_game_process` on a detached thread.
void start_exit_watcher(WatchJob job);

// Waits for the child and releases it; no event.
void wait_child_process(platform::Child child);

// Runs `wait_child_process` on a detached thread.
void start_child_reaper(platform::Child child);

}  // namespace tovren::launch
