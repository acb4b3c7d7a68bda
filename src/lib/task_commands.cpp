// The commands whose body is a task on the shared async runtime: the package install and the
// self-update, which hand their downloads, file work and unpacking to the blocking pool.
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

asio::awaitable<void> download_package(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"appId"}, arg::Text{"channel"}, arg::Text{"url"},
                               arg::Text{"version"}, arg::I64{"buildNumber"}, arg::Text{"installDir"},
                               arg::Text{"executableRelPath"}, arg::OptionalText{"sha256"},
                               arg::OptionalU64{"sizeBytes"});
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
  // `targetVersion` must be present and a text, though the update does not use it. `sha256` and
  // `sizeBytes` are the release's published checksum and size, when it has them.
  auto args = decode_arguments(call.name, call.body, arg::Text{"downloadUrl"}, arg::Text{"targetVersion"},
                               arg::OptionalText{"sha256"}, arg::OptionalU64{"sizeBytes"});
  if (!args) {
    call.responder.reject_with_text(args.error());
    co_return;
  }
  // Named, not built in the call: g++ 12 destroys a temporary argument of a coroutine call
  // inside co_await twice.
  updater::UpdateRequest request{std::move(std::get<0>(*args)), std::move(std::get<2>(*args)), std::get<3>(*args)};
  std::optional<std::expected<void, std::string>> outcome;
  try {
    outcome = co_await layer->services().apply_launcher_update(call.app, layer->runtime(), std::move(request));
  } catch (...) {
    answer_fault(call.responder);
    co_return;
  }
  // On success the new build runs and the launcher is quitting; the page gets no reply.
  if (!*outcome) call.responder.reject_with_text(outcome->error());
}

}  // namespace tovren::lib::task_commands
