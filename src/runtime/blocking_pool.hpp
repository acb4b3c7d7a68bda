#pragma once
// A growable pool of threads for work that blocks (child processes, folder walks, archive
// extraction): a job never waits behind another one for long, since a new thread is started
// whenever every thread is busy; threads left idle for ten seconds end.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tovren::runtime {

class BlockingPool {
 public:
  using Job = std::move_only_function<void(bool cancelled)>;

  explicit BlockingPool(std::size_t max_threads = 512);
  // Runs the jobs still queued with `cancelled` true, waits for running ones, joins threads.
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues `job`; it runs with `cancelled` false on a pool thread, or with `cancelled` true if
  // the pool shuts down first.
  void post(Job job);

 private:
  void worker_loop();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_thread_ended;
  std::deque<Job> m_queue;
  std::size_t m_max_threads;
  std::size_t m_threads = 0;
  std::size_t m_idle = 0;
  bool m_stopping = false;
};

}  // namespace tovren::runtime
