/*
 * Builds the child's environment from the launch identity, spawns the process and moves its handle
 * into an exit watcher, leaving the caller with only the process id. A failed spawn returns before
 * a watcher is started.
 */
#include "engines/watched_process.hpp"

#include "launch/exit_watcher.hpp"
#include "local_server/server.hpp"
#include "platform/process.hpp"

namespace tovren::engines {
namespace {

// Games and editors are told where the loopback game server listens.
const std::string local_server_port = std::to_string(local_server::LOCAL_SERVER_PORT);

}  // namespace

std::vector<std::pair<std::string, std::string>> editor_launch_environment(const LaunchIdentity& identity) {
  std::vector<std::pair<std::string, std::string>> env{{"TOVREN_LAUNCHER_PORT", local_server_port}};
  // An absent part gets no entry, whereas one that is present but empty gets an entry with an
  // empty value.
  if (identity.app_id) env.emplace_back("TOVREN_LAUNCHER_APP_ID", *identity.app_id);
  if (identity.user_id) env.emplace_back("TOVREN_LAUNCHER_USER_ID", *identity.user_id);
  if (identity.display_name) env.emplace_back("TOVREN_LAUNCHER_DISPLAY_NAME", *identity.display_name);
  if (identity.game_key) env.emplace_back("TOVREN_LAUNCHER_GAME_KEY", *identity.game_key);
  return env;
}

std::expected<std::uint32_t, std::string> start_watched_process(const desktop::EventEmitterPtr& events,
                                                                 std::string program, std::vector<std::string> args,
                                                                 std::string working_dir, LaunchIdentity identity) {
  platform::ProcessSpec spec;
  spec.program = std::move(program);
  spec.args = std::move(args);
  spec.working_dir = std::filesystem::path(std::move(working_dir));
  // Must run before app_id is moved into the watcher below, or the child would not receive the
  // right id.
  spec.env = editor_launch_environment(identity);
  spec.stdin_mode = platform::Stdio::null;
  spec.stdout_mode = platform::Stdio::null;
  spec.stderr_mode = platform::Stdio::null;
  // A group of its own keeps terminal signals meant for the launcher's group, such as Ctrl+C, from
  // reaching the child.
  spec.new_process_group = true;

  auto child = platform::spawn(spec);
  if (!child) return std::unexpected(std::move(child.error()));
  // Taken before the child is moved from, because the id is needed both by the watcher and as the
  // result.
  const std::uint32_t pid = child->id();
  launch::start_exit_watcher({.events = events, .child = std::move(*child), .pid = pid, .app_id = std::move(identity.app_id)});
  return pid;
}

}  // namespace tovren::engines
