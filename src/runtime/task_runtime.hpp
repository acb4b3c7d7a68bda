#pragma once
// The async runtime that the command layer and the subsystems share: coroutine tasks on a small
// set of worker threads, and a blocking pool for bodies that wait on programs, folders or
// archives. A task that hands a job to the blocking pool is suspended until the job ends, so it
// holds no worker meanwhile. A job that throws is reported the way a failed task reads: "task 7
// panicked with message \"…\"", "task 7 panicked", or "task 7 was cancelled" when the runtime
// ended first.

#include <asio/any_io_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <string>
#include <type_traits>

#include "runtime/blocking_pool.hpp"

namespace tovren::runtime {

// The failure text of a job that ended without its outcome.
std::string job_panicked_text(std::uint64_t job_id, const std::exception_ptr& fault);
std::string job_cancelled_text(std::uint64_t job_id);

template <typename T>
using JobOutcome = std::expected<T, std::string>;

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t worker_threads = 4);
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  asio::any_io_executor executor() { return m_workers.get_executor(); }

  // Starts a task and returns at once; nobody waits for it.
  void spawn(asio::awaitable<void> task) { asio::co_spawn(m_workers, std::move(task), asio::detached); }
  void spawn(std::function<void()> work) { asio::post(m_workers, std::move(work)); }

  // Runs `job` on the blocking pool; the calling task resumes on a worker when it has ended.
  template <typename Job>
  asio::awaitable<JobOutcome<std::invoke_result_t<Job>>> run_blocking(Job job);

  // Suspends the calling task for `delay` on the runtime's timer.
  asio::awaitable<void> sleep_for(std::chrono::milliseconds delay);

 private:
  asio::thread_pool m_workers;
  BlockingPool m_blocking;
  std::atomic<std::uint64_t> m_next_job_id{1};
};

template <typename Job>
asio::awaitable<JobOutcome<std::invoke_result_t<Job>>> TaskRuntime::run_blocking(Job job) {
  using Result = std::invoke_result_t<Job>;
  using Outcome = JobOutcome<Result>;
  const std::uint64_t job_id = m_next_job_id.fetch_add(1);
  auto initiation = [this, job_id, job = std::move(job)](auto handler) mutable {
    auto resume_on = asio::get_associated_executor(handler, m_workers.get_executor());
    m_blocking.post([job = std::move(job), handler = std::move(handler), resume_on, job_id](bool cancelled) mutable {
      Outcome outcome = std::unexpected(job_cancelled_text(job_id));
      if (!cancelled) {
        try {
          if constexpr (std::is_void_v<Result>) {
            job();
            outcome = Outcome();
          } else {
            outcome = Outcome(job());
          }
        } catch (...) {
          outcome = std::unexpected(job_panicked_text(job_id, std::current_exception()));
        }
      }
      asio::post(resume_on, [handler = std::move(handler), outcome = std::move(outcome)]() mutable {
        handler(std::move(outcome));
      });
    });
  };
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(Outcome)>(std::move(initiation),
                                                                                        asio::use_awaitable);
}

}  // namespace tovren::runtime
