#pragma once
// A stand-in for the running application in tests: records every emitted event (name and
// payload) and the exit requests, and offers one fake window `main` whose operations are
// recorded too. Thread-safe, so background threads may emit while the test waits.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/app_handle.hpp"

namespace tovren::testing {

struct RecordedEvent {
  std::string name;
  std::string payload;
  bool operator==(const RecordedEvent&) const = default;
};

class FakeWindow : public desktop::Window {
 public:
  std::expected<void, std::string> show() override { return record("show"); }
  std::expected<void, std::string> unminimize() override { return record("unminimize"); }
  std::expected<void, std::string> set_focus() override { return record("set_focus"); }
  std::expected<void, std::string> hide() override { return record("hide"); }
  std::expected<bool, std::string> is_visible() override;
  void emit(std::string_view event, std::string payload_json) override;

  std::vector<std::string> operations() const;
  void set_visible(bool visible);
  // Makes every operation fail with this text (the sequence must go on regardless).
  void fail_operations(std::string error);

  std::function<void(std::string_view, std::string)> on_emit;

 private:
  std::expected<void, std::string> record(std::string operation);
  mutable std::mutex m_mutex;
  std::vector<std::string> m_operations;
  bool m_visible = true;
  std::optional<std::string> m_error;
};

class RecordingApp : public desktop::AppHandle {
 public:
  RecordingApp();

  void emit(std::string_view event, std::string payload_json) override;
  std::shared_ptr<desktop::Window> get_window(std::string_view label) override;
  void request_exit(int exit_code) override;
  void run_on_main_thread(std::function<void()> work) override { work(); }

  std::vector<RecordedEvent> events() const;
  std::vector<RecordedEvent> events_named(std::string_view name) const;
  std::vector<int> exit_requests() const;
  // Waits until `predicate(events)` holds or the time is up; returns whether it held.
  bool wait_for(const std::function<bool(const std::vector<RecordedEvent>&)>& predicate,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  std::shared_ptr<FakeWindow> main_window;  // set to null to model a window that is gone

 private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::vector<RecordedEvent> m_events;
  std::vector<int> m_exit_requests;
};

}  // namespace tovren::testing
