/*
 * Passes log records to one replaceable sink, with an atomic flag that lets writers skip the lock
 * while none is installed.
 */
#include "platform/log.hpp"

#include <atomic>
#include <memory>
#include <mutex>

namespace tovren::log {
namespace {

std::mutex sink_mutex;
std::shared_ptr<const Sink> current_sink;
std::atomic<bool> sink_installed{false};

}  // namespace

void set_sink(Sink sink) {
  std::lock_guard lock(sink_mutex);
  if (sink) {
    current_sink = std::make_shared<const Sink>(std::move(sink));
  } else {
    current_sink.reset();
  }
  sink_installed.store(current_sink != nullptr);
}

bool enabled() { return sink_installed.load(std::memory_order_relaxed); }

void write(Level level, std::string_view target, std::string message, std::source_location location) {
  if (!enabled()) return;
  std::shared_ptr<const Sink> sink;
  {
    // The copied pointer keeps the sink alive after unlocking, so a sink may itself log or call
    // set_sink without deadlocking on sink_mutex.
    std::lock_guard lock(sink_mutex);
    sink = current_sink;
  }
  if (sink) (*sink)(Record{level, target, std::move(message), location});
}

}  // namespace tovren::log
