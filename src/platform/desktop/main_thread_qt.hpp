#pragma once
// Runs a function on the main thread of a Qt object and gives back its result, for the
// handles that any thread may call. A main thread that does not answer in time gives the
// caller `on_timeout` instead of a hang.

#include <QObject>
#include <QThread>
#include <chrono>
#include <future>
#include <memory>

namespace tovren::desktop {

inline constexpr auto main_thread_wait = std::chrono::seconds(5);

template <typename Result, typename Fn>
Result on_main_thread(QObject* context, Fn fn, Result on_timeout) {
  if (QThread::currentThread() == context->thread()) return fn();
  auto promise = std::make_shared<std::promise<Result>>();
  auto future = promise->get_future();
  QMetaObject::invokeMethod(context, [promise, fn]() mutable { promise->set_value(fn()); }, Qt::QueuedConnection);
  if (future.wait_for(main_thread_wait) != std::future_status::ready) return on_timeout;
  return future.get();
}

}  // namespace tovren::desktop
