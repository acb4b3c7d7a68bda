// The four launches: each starts a program, after reading project files for some, so it runs
// on the blocking pool; a program on a hung file system holds only its own call, not the window.
#include <tuple>

#include "lib/argument_decoder.hpp"
#include "lib/command_handlers.hpp"
#include "lib/command_layer.hpp"
#include "lib/game_exit_app.hpp"
#include "lib/pool_job.hpp"

namespace tovren::lib::blocking_commands {
namespace {

using pool_job::as_outcome;
using pool_job::Job;
using pool_job::run_on_pool;

// The launch bodies take the application handle, which the call carries.
template <typename Request, typename Args, typename Launch>
std::expected<Job, std::string> bind_launch(CommandLayer* layer, const desktop::Invocation& call,
                                            std::expected<Args, std::string> args, Launch launch) {
  if (!args) return std::unexpected(std::move(args.error()));
  return Job([services = layer->shared_services(), app = call.app, args = std::move(*args), launch]() mutable {
    return as_outcome(launch(*services, app, std::make_from_tuple<Request>(std::move(args))));
  });
}

// A program the developer hub starts (an editor, a project's own command) is given a game key
// in its environment, which the games an editor runs inherit, and counts as running under the
// sign-in of now until it exits: one that sends no key cannot be told from another account's.
template <typename Request, typename Launch>
LaunchOutcome launch_counted(const std::shared_ptr<local_server::GameAccounts>& games, const desktop::AppHandlePtr& app,
                             Request request, Launch launch) {
  auto key = games->start_game();
  if (!key) return std::unexpected(std::move(key.error()));
  request.game_key = *key;
  auto counted = std::make_shared<GameExitApp>(app, [games, key = *key] { games->game_exited(key); });
  LaunchOutcome pid = launch(desktop::AppHandlePtr(counted), std::move(request));
  if (!pid) counted->exited();
  return pid;
}

}  // namespace

asio::awaitable<void> launch_game(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"executablePath"}, arg::Text{"workingDir"},
                               arg::TextList{"extraArgs"}, arg::OptionalText{"appId"}, arg::OptionalText{"userId"},
                               arg::OptionalText{"displayName"}, arg::OptionalText{"email"},
                               arg::OptionalText{"sessionId"}, arg::OptionalText{"installDir"});
  // The game is tied to the account signed in as it starts: once that account signs out, the
  // game server answers the game for nobody else.
  auto job = bind_launch<launch::LaunchRequest>(
      layer, call, std::move(args),
      [games = layer->state().games](CommandServices& s, const desktop::AppHandlePtr& app, auto request) -> LaunchOutcome {
        auto key = games->start_game();
        if (!key) return std::unexpected(std::move(key.error()));
        request.game_key = *key;
        request.on_exit = [games, key = *key] { games->game_exited(key); };
        return s.launch_game(app, std::move(request));
      });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> launch_godot(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"godotExe"}, arg::Text{"projectDir"},
                               arg::TextList{"extraArgs"}, arg::OptionalText{"appId"}, arg::OptionalText{"userId"},
                               arg::OptionalText{"displayName"});
  auto job = bind_launch<engines::GodotLaunchRequest>(
      layer, call, std::move(args),
      [games = layer->state().games](CommandServices& s, const desktop::AppHandlePtr& app, auto request) {
        return launch_counted(games, app, std::move(request), [&s](const desktop::AppHandlePtr& counted, auto r) {
          return s.launch_godot(counted, std::move(r));
        });
      });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> launch_unreal(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"editorPath"}, arg::Text{"uprojectPath"},
                               arg::TextList{"extraArgs"}, arg::OptionalText{"appId"});
  auto job = bind_launch<engines::UnrealLaunchRequest>(
      layer, call, std::move(args),
      [games = layer->state().games](CommandServices& s, const desktop::AppHandlePtr& app, auto request) {
        return launch_counted(games, app, std::move(request), [&s](const desktop::AppHandlePtr& counted, auto r) {
          return s.launch_unreal(counted, std::move(r));
        });
      });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> launch_custom(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"workingDir"}, arg::Text{"launchCommand"},
                               arg::TextList{"extraArgs"}, arg::OptionalText{"appId"}, arg::OptionalText{"userId"},
                               arg::OptionalText{"displayName"});
  auto job = bind_launch<engines::CustomLaunchRequest>(
      layer, call, std::move(args),
      [games = layer->state().games](CommandServices& s, const desktop::AppHandlePtr& app, auto request) {
        return launch_counted(games, app, std::move(request), [&s](const desktop::AppHandlePtr& counted, auto r) {
          return s.launch_custom(counted, std::move(r));
        });
      });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

}  // namespace tovren::lib::blocking_commands
