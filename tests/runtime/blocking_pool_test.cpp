/*
 * Checks that jobs posted together run side by side, and that jobs still queued when the pool is
 * destroyed are called with a true flag instead of being dropped. Promises and atomic counters
 * carry the results back to the test thread.
 */
#include "runtime/blocking_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace tovren::runtime {
namespace {

TEST(BlockingPool, JobsPostedTogetherRunTogetherWhileAThreadIsIdle) {
  BlockingPool pool;
  std::promise<void> warmed;
  pool.post([&](bool) { warmed.set_value(); });
  warmed.get_future().wait();
  // Let the one thread go back to waiting, so that the next two posts find it idle.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  constexpr int jobs = 2;
  std::atomic<int> started{0};
  std::atomic<int> saw_all{0};
  std::promise<void> done;
  std::atomic<int> finished{0};
  for (int i = 0; i < jobs; ++i) {
    pool.post([&](bool) {
      ++started;
      // The deadline turns a failure into a wrong count instead of a hang. If the jobs ran in
      // turn, the first would give up with started at 1 and saw_all would end at 1, not 2.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (started.load() < jobs && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
      if (started.load() == jobs) ++saw_all;
      if (++finished == jobs) done.set_value();
    });
  }
  done.get_future().wait();
  EXPECT_EQ(saw_all.load(), jobs) << "the second job waited for the first to end";
}

TEST(BlockingPool, QueuedJobsAreCancelledAtShutdown) {
  std::atomic<int> cancelled{0};
  {
    BlockingPool pool(0);  // no threads: every job stays queued
    for (int i = 0; i < 3; ++i) pool.post([&](bool was_cancelled) { cancelled += was_cancelled; });
  }
  // Read after the inner block, because the pool's destructor is what runs the cancelled jobs.
  EXPECT_EQ(cancelled.load(), 3);
}

}  // namespace
}  // namespace tovren::runtime
