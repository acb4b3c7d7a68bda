#include "launch/exit_watcher.hpp"

#include <system_error>
#include <thread>
#include <utility>

#include "json/value.hpp"
#include "json/writer.hpp"

namespace tovren::launch {

std::string game_process_exited_payload(const std::optional<std::string>& app_id, std::uint32_t pid) {
  return json::write_compact(json::object({
      {"appId", app_id ? json::Value(*app_id) : json::Value(nullptr)},
      {"pid", json::Value(pid)},
  }));
}

void watch_game_process(WatchJob job) {
  job.child.close_stdin();
  (void)job.child.wait();
  if (job.on_exit) job.on_exit();
  if (job.events) job.events->emit("game-process-exited", game_process_exited_payload(job.app_id, job.pid));
}

void start_exit_watcher(WatchJob job) {
  try {
    std::thread(watch_game_process, std::move(job)).detach();
  } catch (const std::system_error&) {
    // Without a thread the page hears nothing about this exit; the child is still reaped by
    // its own destructor, which is all that can be done.
  }
}

void wait_child_process(platform::Child child) { (void)child.wait(); }

void start_child_reaper(platform::Child child) {
  try {
    std::thread(wait_child_process, std::move(child)).detach();
  } catch (const std::system_error&) {
    // The child's destructor reaps it instead.
  }
}

}  // namespace tovren::launch
