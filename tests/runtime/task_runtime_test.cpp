/*
 * Checks that the runtime runs coroutine tasks on its workers, sends blocking jobs elsewhere and
 * brings their results or faults back as values. Tasks report through promises, on which the test
 * thread waits. Most waits have a time limit, so a stuck worker shows as a failed expectation.
 * Small worker counts are chosen on purpose, since a blocked worker would then stop the other
 * tasks.
 */
#include "runtime/task_runtime.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

namespace tovren::runtime {
namespace {

// Coroutine lambdas must not capture: their closure dies before the task runs. Everything a
// task needs comes in through parameters, which live in the coroutine frame.
template <typename T>
asio::awaitable<void> settle(std::function<asio::awaitable<T>()> body, std::promise<T>* done) {
  done->set_value(co_await body());
}

// Spawns the body as a task and blocks the caller until its value arrives. The promise lives on
// this stack and the task holds a pointer to it, so the function must not return earlier. Call it
// from the test thread, not from a worker.
template <typename T>
T run_task(TaskRuntime& runtime, std::function<asio::awaitable<T>()> body) {
  std::promise<T> done;
  runtime.spawn(settle<T>(std::move(body), &done));
  return done.get_future().get();
}

asio::awaitable<void> block_until(TaskRuntime* runtime, std::shared_future<void> released, std::promise<int>* result) {
  auto outcome = co_await runtime->run_blocking([released] {
    released.wait();
    return 1;
  });
  result->set_value(*outcome);
}

asio::awaitable<void> wait_for_all(TaskRuntime* runtime, std::atomic<int>* waiting, int jobs, std::atomic<int>* finished,
                                   std::promise<void>* all_finished) {
  // This lambda is an ordinary function and not a coroutine, so it may capture. It copies the
  // pointers and the count.
  co_await runtime->run_blocking([=] {
    ++*waiting;
    // Every job waits until all have started: only possible if they run at the same time.
    while (waiting->load() < jobs) std::this_thread::yield();
  });
  // Counted after the await, so the promise also proves that the tasks resumed. Only the increment
  // that reaches jobs sets it, as a promise takes one value.
  if (++*finished == jobs) all_finished->set_value();
}

asio::awaitable<int> sleep_then_zero(TaskRuntime* runtime) {
  co_await runtime->sleep_for(std::chrono::milliseconds(50));
  co_return 0;
}

TEST(TaskRuntime, BlockingJobResultComesBack) {
  TaskRuntime runtime(1);
  // The outer lambda only returns the awaitable and is no coroutine itself, which is why it may
  // capture the runtime.
  auto outcome = run_task<JobOutcome<int>>(runtime, [&]() { return runtime.run_blocking([] { return 42; }); });
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, 42);
}

TEST(TaskRuntime, FaultsBecomePanicTexts) {
  TaskRuntime runtime(1);
  auto with_message = run_task<JobOutcome<int>>(runtime, [&]() {
    return runtime.run_blocking([]() -> int { throw std::runtime_error("disk \"gone\""); });
  });
  ASSERT_FALSE(with_message);
  // The part between the two checked ends differs by task and is not compared. Quotes inside the
  // message come back escaped.
  EXPECT_TRUE(with_message.error().starts_with("task ")) << with_message.error();
  EXPECT_TRUE(with_message.error().ends_with(R"( panicked with message "disk \"gone\"")")) << with_message.error();

  // A thrown int carries no message, so the text stops after the word panicked.
  auto without_message = run_task<JobOutcome<void>>(runtime, [&]() { return runtime.run_blocking([] { throw 7; }); });
  ASSERT_FALSE(without_message);
  EXPECT_TRUE(without_message.error().ends_with(" panicked")) << without_message.error();
}

TEST(TaskRuntime, BlockingJobsDoNotHoldTheWorker) {
  // One worker: while a job blocks, another task must still run on that worker.
  TaskRuntime runtime(1);
  std::promise<void> release;
  auto released = release.get_future().share();
  std::promise<int> blocked_result;
  runtime.spawn(block_until(&runtime, released, &blocked_result));
  std::promise<void> other_ran;
  runtime.spawn([&] { other_ran.set_value(); });
  // The release comes only after this wait. Done earlier, the first job could end and free the
  // worker, and the test would prove nothing.
  EXPECT_EQ(other_ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  release.set_value();
  EXPECT_EQ(blocked_result.get_future().get(), 1);
}

TEST(TaskRuntime, ManyBlockingJobsRunAtOnce) {
  // With 16 jobs that wait for each other, two workers running them in place would never get past
  // the first two.
  TaskRuntime runtime(2);
  constexpr int jobs = 16;
  std::atomic<int> waiting{0};
  std::atomic<int> finished{0};
  std::promise<void> all_finished;
  for (int i = 0; i < jobs; ++i) runtime.spawn(wait_for_all(&runtime, &waiting, jobs, &finished, &all_finished));
  EXPECT_EQ(all_finished.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(TaskRuntime, SleepWaitsOnTheTimer) {
  TaskRuntime runtime(1);
  const auto start = std::chrono::steady_clock::now();
  run_task<int>(runtime, [&] { return sleep_then_zero(&runtime); });
  // Only the lower bound is checked, since a timer may fire late but not early.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace tovren::runtime
