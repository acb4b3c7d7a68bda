/*
 * Builds the process description for a game from a launch request, then checks the executable,
 * starts it and hands the child to a detached exit watcher. Building the description starts
 * nothing; the checks that can refuse a launch sit in the spawning step. The request's exit
 * callback is called at once when the game cannot start, and otherwise moves into the watcher
 * together with the child.
 */
#include "launch/game_launch.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "launch/exit_watcher.hpp"
#include "local_server/server.hpp"
#include "packages/executable_path.hpp"

namespace tovren::launch {
namespace {

// Games and editors are told where the loopback game server listens.
const std::string local_server_port = std::to_string(local_server::LOCAL_SERVER_PORT);

}  // namespace

platform::ProcessSpec game_process_spec(const LaunchRequest& request) {
  namespace fs = std::filesystem;
  platform::ProcessSpec spec;

  // The file the existence check found is the one that runs: a relative path is anchored to
  // the launcher's folder before the child changes into its own, and a bare name is never
  // looked up on PATH.
  const fs::path program(request.executable_path);
  // Stays clear for a path that is already absolute; if anchoring a relative one fails, the path
  // is used as received.
  std::error_code ec;
  const fs::path absolute = program.is_absolute() ? program : fs::absolute(program, ec);
  spec.program = ec ? request.executable_path : absolute.string();

  // The executable's own folder wins over the requested one: "/games/a/run" runs in "/games/a",
  // while a bare "run" has no parent and falls back to `working_dir`.
  const fs::path parent = program.parent_path();
  if (!parent.empty()) {
    spec.working_dir = parent;
  } else if (!request.working_dir.empty()) {
    spec.working_dir = fs::path(request.working_dir);
  }

  spec.env.emplace_back("TOVREN_LAUNCHER_PORT", local_server_port);
  if (request.app_id) spec.env.emplace_back("TOVREN_LAUNCHER_APP_ID", *request.app_id);
  if (request.user_id) spec.env.emplace_back("TOVREN_LAUNCHER_USER_ID", *request.user_id);
  if (request.display_name) spec.env.emplace_back("TOVREN_LAUNCHER_DISPLAY_NAME", *request.display_name);
  if (request.email) spec.env.emplace_back("TOVREN_LAUNCHER_EMAIL", *request.email);
  // One session id goes out under two variable names, but under a single flag on the command line.
  if (request.session_id) {
    spec.env.emplace_back("TOVREN_LAUNCHER_JOIN_SESSION", *request.session_id);
    spec.env.emplace_back("TOVREN_LAUNCHER_SESSION_ID", *request.session_id);
  }
  if (request.game_key) spec.env.emplace_back("TOVREN_LAUNCHER_GAME_KEY", *request.game_key);

  // The caller's arguments come first and the launcher's flags follow. The email is passed in the
  // environment only.
  spec.args = request.extra_args;
  spec.args.push_back("--tovren-port=" + local_server_port);
  if (request.app_id) spec.args.push_back("--tovren-app-id=" + *request.app_id);
  if (request.user_id) spec.args.push_back("--tovren-user-id=" + *request.user_id);
  if (request.display_name) spec.args.push_back("--tovren-display-name=" + *request.display_name);
  if (request.session_id) spec.args.push_back("--tovren-join-session=" + *request.session_id);
  if (request.game_key) spec.args.push_back("--tovren-game-key=" + *request.game_key);

  spec.stdin_mode = platform::Stdio::null;
  spec.stdout_mode = platform::Stdio::null;
  spec.stderr_mode = platform::Stdio::null;
  spec.new_process_group = true;
  return spec;
}

std::expected<std::uint32_t, std::string> spawn_game_process(const desktop::EventEmitterPtr& events,
                                                             LaunchRequest request) {
  // However this ends, a game that never started is no running game of anyone's.
  auto not_started = [&request](std::string error) -> std::expected<std::uint32_t, std::string> {
    // Calling an empty std::function throws, so a request without a callback has to be skipped.
    if (request.on_exit) request.on_exit();
    return std::unexpected(std::move(error));
  };
  struct stat info {};
  // `stat` follows links, so a dangling link is reported as not found too.
  if (::stat(request.executable_path.c_str(), &info) != 0) {
    return not_started("Executable not found at: " + request.executable_path);
  }
  if (request.install_dir) {
    auto inside = packages::check_executable_inside(request.executable_path, *request.install_dir);
    if (!inside) return not_started(std::move(inside.error()));
  }

  auto child = platform::spawn(game_process_spec(request));
  if (!child) return not_started("Failed to launch game: " + child.error());

  // Read before the child is moved into the watcher, because the id is still needed for the return
  // value.
  const std::uint32_t pid = child->id();
  start_exit_watcher(WatchJob{events, std::move(*child), pid, std::move(request.app_id), std::move(request.on_exit)});
  return pid;
}

}  // namespace tovren::launch
