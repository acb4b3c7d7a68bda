#pragma once
// How a command's body runs on the blocking pool: the decoded arguments are bound to the body
// into one job, the calling task is suspended while the job runs (it holds no runtime worker,
// so a body stalled on a file or a program delays only its own call), and the job's result or
// error text answers the call. A job that ends without its outcome answers with the command's
// fallback value, or with the runtime's failure text when it has none. Internal to the
// command layer.

#include <asio/awaitable.hpp>
#include <expected>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "lib/command_layer.hpp"
#include "lib/command_services.hpp"
#include "platform/desktop/invocation.hpp"

namespace tovren::lib::pool_job {

using Job = std::move_only_function<Outcome()>;
using Fallback = json::Value (*)();

Outcome as_outcome(std::expected<void, std::string> result);
Outcome as_outcome(LaunchOutcome result);

inline std::expected<std::tuple<>, std::string> no_arguments() { return std::tuple<>(); }

// Binds decoded arguments to a body; a decoding failure passes through as the error text.
template <typename Args, typename Body>
std::expected<Job, std::string> bind_job(CommandLayer* layer, std::expected<Args, std::string> args, Body body) {
  if (!args) return std::unexpected(std::move(args.error()));
  return Job([services = layer->shared_services(), args = std::move(*args), body]() mutable -> Outcome {
    return std::apply([&](auto&... values) { return body(*services, std::move(values)...); }, args);
  });
}

asio::awaitable<void> run_on_pool(CommandLayer* layer, desktop::Invocation call, std::expected<Job, std::string> job,
                                  Fallback on_job_failure);

}  // namespace tovren::lib::pool_job
