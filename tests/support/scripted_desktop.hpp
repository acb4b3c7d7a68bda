/*
 * Lets a test script how the desktop behaves and then read back what the handlers did with it.
 * Handlers get the window from the application handle, which has none until set_window() is
 * called. Window operations go through one helper that logs the call, then either fails or applies
 * its effect. Events sent to the window and to the handle stay in separate lists, each under its
 * owner's mutex.
 */
#pragma once
// A scripted window and application handle for tests of the shell's handlers: every window
// operation is appended to one log, any operation can be made to fail, and events and exit
// requests are recorded with the time they came.

#include <chrono>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/app_handle.hpp"

namespace tovren::testing {

struct ScriptedEvent {
  std::string event;
  std::string payload;
};

class ScriptedWindow : public desktop::Window {
 public:
  std::expected<void, std::string> show() override { return step("show", [&] { m_visible = true; }); }
  std::expected<void, std::string> unminimize() override { return step("unminimize", [] {}); }
  std::expected<void, std::string> set_focus() override { return step("set_focus", [] {}); }
  std::expected<void, std::string> hide() override { return step("hide", [&] { m_visible = false; }); }
  // Written out instead of using step(), which can only return success without a value. The query
  // is logged like the other operations, so it takes up a place in the expected sequence.
  std::expected<bool, std::string> is_visible() override {
    std::lock_guard lock(m_mutex);
    m_ops.push_back("is_visible");
    if (m_failing.contains("is_visible")) return std::unexpected("is_visible failed");
    return m_visible;
  }
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(m_mutex);
    m_events.push_back({std::string(event), std::move(payload_json)});
  }

  void set_visible(bool visible) { m_visible = visible; }
  bool visible() const { return m_visible; }
  // Takes the name as it is logged, for example "set_focus". The failure lasts for the life of the
  // window, since names are only ever added.
  void fail(std::string op) { m_failing.insert(std::move(op)); }
  std::vector<std::string> ops() const {
    std::lock_guard lock(m_mutex);
    return m_ops;
  }
  std::vector<ScriptedEvent> events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
  }

 private:
  // Logs first, so a failed attempt shows up in ops() too, and skips the effect on failure. After
  // fail("hide"), hide() on a visible window returns "hide failed", ops() ends in "hide" and
  // visible() is still true. The effect runs under the mutex and must not call a method that locks
  // it again.
  template <typename Effect>
  std::expected<void, std::string> step(const char* op, Effect effect) {
    std::lock_guard lock(m_mutex);
    m_ops.push_back(op);
    if (m_failing.contains(op)) return std::unexpected(std::string(op) + " failed");
    effect();
    return {};
  }

  mutable std::mutex m_mutex;
  bool m_visible = true;
  std::set<std::string> m_failing;
  std::vector<std::string> m_ops;
  std::vector<ScriptedEvent> m_events;
};

class ScriptedAppHandle : public desktop::AppHandle {
 public:
  using Clock = std::chrono::steady_clock;

  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(m_mutex);
    m_events.push_back({std::string(event), std::move(payload_json)});
  }
  // Labels other than "main" give null, and so does "main" while no window is set, which models a
  // window that is gone.
  std::shared_ptr<desktop::Window> get_window(std::string_view label) override {
    return label == "main" ? m_window : nullptr;
  }
  void request_exit(int exit_code) override {
    std::lock_guard lock(m_mutex);
    // The steady clock is unaffected by changes to the system time, so a test can subtract these
    // times to measure a delay.
    m_exits.push_back({exit_code, Clock::now()});
    m_exit_seen.notify_all();
  }
  // Runs the work at once on the calling thread, so it has finished when this returns. No lock is
  // held here, which lets the work call emit() or request_exit().
  void run_on_main_thread(std::function<void()> work) override { work(); }
  bool tray_icon_reachable() override { return m_tray_reachable; }
  std::shared_ptr<desktop::Notifier> notifier() override { return m_notifier; }

  void set_window(std::shared_ptr<ScriptedWindow> window) { m_window = std::move(window); }
  void set_tray_reachable(bool reachable) { m_tray_reachable = reachable; }
  void set_notifier(std::shared_ptr<desktop::Notifier> notifier) { m_notifier = std::move(notifier); }

  std::vector<ScriptedEvent> events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
  }
  std::vector<std::pair<int, Clock::time_point>> exits() const {
    std::lock_guard lock(m_mutex);
    return m_exits;
  }
  // Waits until `count` exit requests have come, or `limit` has passed.
  bool wait_for_exits(std::size_t count, std::chrono::milliseconds limit) {
    // The count covers all exits since construction, not just new ones: with two recorded, waiting
    // for 2 returns true at once and waiting for 3 blocks. Checking the size under the lock means
    // a request that came before the wait is not missed.
    std::unique_lock lock(m_mutex);
    return m_exit_seen.wait_for(lock, limit, [&] { return m_exits.size() >= count; });
  }

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_exit_seen;
  // Null until a test sets it, as is the notifier below.
  std::shared_ptr<ScriptedWindow> m_window;
  std::shared_ptr<desktop::Notifier> m_notifier;
  bool m_tray_reachable = true;
  std::vector<ScriptedEvent> m_events;
  std::vector<std::pair<int, Clock::time_point>> m_exits;
};

}  // namespace tovren::testing
