/*
 * Brings command results to one Outcome type and takes a call from its bound job to its reply.
 */
#include "lib/pool_job.hpp"

#include "lib/reply.hpp"

namespace tovren::lib::pool_job {

// Success without a value becomes JSON null.
Outcome as_outcome(std::expected<void, std::string> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return json::Value();
}

Outcome as_outcome(LaunchOutcome result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return json::Value(*result);
}

asio::awaitable<void> run_on_pool(CommandLayer* layer, desktop::Invocation call, std::expected<Job, std::string> job,
                                  Fallback on_job_failure) {
  // Arguments that did not decode are answered here, and no pool thread is used.
  if (!job) {
    call.responder.reject_with_text(job.error());
    co_return;
  }
  // Two layers of failure: the outer one means the job gave no outcome, the inner one is the
  // body's own error.
  runtime::JobOutcome<Outcome> outcome = co_await layer->runtime().run_blocking(std::move(*job));
  if (!outcome) {
    if (on_job_failure) {
      reply_value(call.responder, on_job_failure());
    } else {
      call.responder.reject_with_text(outcome.error());
    }
    co_return;
  }
  reply_outcome(call.responder, *outcome);
}

}  // namespace tovren::lib::pool_job
