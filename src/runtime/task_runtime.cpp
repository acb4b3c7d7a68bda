/*
 * Words the failures of blocking jobs and runs the worker pool's start, shutdown and timed waits.
 */
#include "runtime/task_runtime.hpp"

#include "json/writer.hpp"

namespace tovren::runtime {

std::string job_panicked_text(std::uint64_t job_id, const std::exception_ptr& fault) {
  const std::string prefix = "task " + std::to_string(job_id) + " panicked";
  try {
    // Rethrowing is the way to look inside an exception_ptr; a thrown value not derived from
    // std::exception keeps the bare prefix.
    std::rethrow_exception(fault);
  } catch (const std::exception& e) {
    return prefix + " with message " + json::string_literal(e.what());
  } catch (...) {
  }
  return prefix;
}

std::string job_cancelled_text(std::uint64_t job_id) { return "task " + std::to_string(job_id) + " was cancelled"; }

TaskRuntime::TaskRuntime(std::size_t worker_threads) : m_workers(worker_threads) {}

TaskRuntime::~TaskRuntime() {
  // Without this, join() would wait for outstanding tasks to finish, sleeping ones included.
  m_workers.stop();
  m_workers.join();
}

asio::awaitable<void> TaskRuntime::sleep_for(std::chrono::milliseconds delay) {
  asio::steady_timer timer(co_await asio::this_coro::executor, delay);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace tovren::runtime
