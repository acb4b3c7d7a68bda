#include "runtime/blocking_pool.hpp"

#include <chrono>

namespace tovren::runtime {
namespace {
constexpr auto idle_keep_alive = std::chrono::seconds(10);
}

BlockingPool::BlockingPool(std::size_t max_threads) : m_max_threads(max_threads) {}

BlockingPool::~BlockingPool() {
  std::deque<Job> cancelled;
  {
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    cancelled.swap(m_queue);
    m_wake.notify_all();
  }
  for (Job& job : cancelled) job(true);
  std::unique_lock lock(m_mutex);
  m_thread_ended.wait(lock, [&] { return m_threads == 0; });
}

void BlockingPool::post(Job job) {
  std::unique_lock lock(m_mutex);
  if (m_stopping) {
    lock.unlock();
    job(true);
    return;
  }
  m_queue.push_back(std::move(job));
  // An idle thread counts as idle until it has woken and taken its job, so it covers only one
  // of the queued jobs; a job beyond them gets a thread of its own.
  if (m_idle >= m_queue.size()) {
    m_wake.notify_one();
    return;
  }
  if (m_threads < m_max_threads) {
    ++m_threads;
    std::thread([this] { worker_loop(); }).detach();
  }
}

void BlockingPool::worker_loop() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    if (!m_queue.empty()) {
      Job job = std::move(m_queue.front());
      m_queue.pop_front();
      lock.unlock();
      job(false);
      job = nullptr;  // release what the job holds before taking the lock again
      lock.lock();
      continue;
    }
    if (m_stopping) break;
    ++m_idle;
    const bool woken = m_wake.wait_for(lock, idle_keep_alive, [&] { return m_stopping || !m_queue.empty(); });
    --m_idle;
    if (!woken) break;
  }
  --m_threads;
  m_thread_ended.notify_all();
}

}  // namespace tovren::runtime
