// The store's commands: settings, per-title state and installed-game records. Each body reads or
// replaces a file, which may sit on a slow or hung file system (or be a FIFO), so it runs on
// the blocking pool: a stalled file delays only the calls that need it, never the runtime's
// workers or the window.
#include <tuple>

#include "lib/argument_decoder.hpp"
#include "lib/command_handlers.hpp"
#include "lib/command_layer.hpp"
#include "lib/pool_job.hpp"

namespace tovren::lib::blocking_commands {
namespace {

using pool_job::as_outcome;
using pool_job::bind_job;
using pool_job::no_arguments;
using pool_job::run_on_pool;

}  // namespace

// g++ 12 pairs asio's recycling frame allocator with the wrong delete on these coroutines and
// warns; the allocation and release do match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
asio::awaitable<void> get_launcher_settings(CommandLayer* layer, desktop::Invocation call) {
  auto job = bind_job(layer, no_arguments(), [](CommandServices& s) -> Outcome { return s.load_settings(); });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> update_launcher_settings(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body,
                               arg::Record<settings::LauncherSettings>{"settings", settings::read_launcher_settings});
  auto job = bind_job(layer, std::move(args), [](CommandServices& s, settings::LauncherSettings record) {
    return as_outcome(s.save_settings(record));
  });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> get_app_states(CommandLayer* layer, desktop::Invocation call) {
  auto job = bind_job(layer, no_arguments(), [](CommandServices& s) -> Outcome { return s.load_app_states(); });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> update_app_state(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"appId"},
                               arg::Record<settings::AppLocalState>{"state", settings::read_app_local_state});
  auto job = bind_job(layer, std::move(args), [](CommandServices& s, std::string app_id, settings::AppLocalState record) {
    return as_outcome(s.save_app_state(app_id, record));
  });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> get_installed_game(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"installDir"});
  auto job = bind_job(layer, std::move(args),
                      [](CommandServices& s, std::string install_dir) -> Outcome { return s.get_installed_game(install_dir); });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

#pragma GCC diagnostic pop

}  // namespace tovren::lib::blocking_commands
