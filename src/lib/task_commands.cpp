// The commands whose body runs inside a task on the shared async runtime: the four store
// operations, the package install, the self-update and desktop notifications.
#include <exception>
#include <tuple>

#include "lib/argument_decoder.hpp"
#include "lib/command_handlers.hpp"
#include "lib/command_layer.hpp"
#include "lib/reply.hpp"

namespace tovren::lib::task_commands {
namespace {

// A body that throws must still answer its call, in the words a failed task reads.
void answer_fault(desktop::Responder& responder) {
  static std::atomic<std::uint64_t> fault_count{0};
  responder.reject_with_text(runtime::job_panicked_text(++fault_count, std::current_exception()));
}

}  // namespace

asio::awaitable<void> get_launcher_settings(CommandLayer* layer, desktop::Invocation call) {
  try {
    reply_value(call.responder, layer->services().load_settings());
  } catch (...) {
    answer_fault(call.responder);
  }
  co_return;
}

asio::awaitable<void> update_launcher_settings(CommandLayer* layer, desktop::Invocation call) {
  try {
    auto args = decode_arguments(call.name, call.body,
                                 arg::Record<settings::LauncherSettings>{"settings", settings::read_launcher_settings});
    if (!args) {
      call.responder.reject_with_text(args.error());
      co_return;
    }
    reply_nothing(call.responder, layer->services().save_settings(std::get<0>(*args)));
  } catch (...) {
    answer_fault(call.responder);
  }
}

asio::awaitable<void> get_app_states(CommandLayer* layer, desktop::Invocation call) {
  try {
    reply_value(call.responder, layer->services().load_app_states());
  } catch (...) {
    answer_fault(call.responder);
  }
  co_return;
}

asio::awaitable<void> update_app_state(CommandLayer* layer, desktop::Invocation call) {
  try {
    auto args = decode_arguments(call.name, call.body, arg::Text{"appId"},
                                 arg::Record<settings::AppLocalState>{"state", settings::read_app_local_state});
    if (!args) {
      call.responder.reject_with_text(args.error());
      co_return;
    }
    reply_nothing(call.responder, layer->services().save_app_state(std::get<0>(*args), std::get<1>(*args)));
  } catch (...) {
    answer_fault(call.responder);
  }
}

asio::awaitable<void> download_package(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"appId"}, arg::Text{"channel"}, arg::Text{"url"},
                               arg::Text{"version"}, arg::I64{"buildNumber"}, arg::Text{"installDir"},
                               arg::Text{"executableRelPath"}, arg::OptionalText{"sha256"});
  if (!args) {
    call.responder.reject_with_text(args.error());
    co_return;
  }
  // The keys come in the request's field order, so the decoded values make the request as they are.
  auto request = std::make_from_tuple<packages::DownloadRequest>(std::move(*args));
  std::optional<Outcome> outcome;
  try {
    outcome = co_await layer->services().download_package(call.app, layer->runtime(), std::move(request));
  } catch (...) {
    answer_fault(call.responder);
    co_return;
  }
  reply_outcome(call.responder, *outcome);
}

asio::awaitable<void> apply_launcher_update(CommandLayer* layer, desktop::Invocation call) {
  // `targetVersion` must be present and a text, though the update does not use it.
  auto args = decode_arguments(call.name, call.body, arg::Text{"downloadUrl"}, arg::Text{"targetVersion"});
  if (!args) {
    call.responder.reject_with_text(args.error());
    co_return;
  }
  std::optional<std::expected<void, std::string>> outcome;
  try {
    outcome = co_await layer->services().apply_launcher_update(call.app, layer->runtime(),
                                                               std::move(std::get<0>(*args)));
  } catch (...) {
    answer_fault(call.responder);
    co_return;
  }
  // On success the new build runs and the launcher is quitting; the page gets no reply.
  if (!*outcome) call.responder.reject_with_text(outcome->error());
}

asio::awaitable<void> send_desktop_notification(CommandLayer* layer, desktop::Invocation call) {
  try {
    auto args = decode_arguments(call.name, call.body, arg::Text{"title"}, arg::Text{"body"});
    if (!args) {
      call.responder.reject_with_text(args.error());
      co_return;
    }
    auto& [title, body] = *args;
    reply_nothing(call.responder,
                  layer->services().send_desktop_notification(call.app, std::move(title), std::move(body)));
  } catch (...) {
    answer_fault(call.responder);
  }
}

}  // namespace tovren::lib::task_commands
