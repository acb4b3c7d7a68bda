/*
 * Records what the code under test does to the application and its window. Events sent through the
 * window are passed on to the app's list, so a test finds both kinds in one place and in one
 * order. The app and the window each guard their own records with a mutex, and the getters return
 * copies that later calls cannot change.
 */
#include "support/recording_app.hpp"

namespace tovren::testing {

std::expected<bool, std::string> FakeWindow::is_visible() {
  std::lock_guard lock(m_mutex);
  m_operations.push_back("is_visible");
  if (m_error) return std::unexpected(*m_error);
  return m_visible;
}

void FakeWindow::emit(std::string_view event, std::string payload_json) {
  if (on_emit) on_emit(event, std::move(payload_json));
}

std::vector<std::string> FakeWindow::operations() const {
  std::lock_guard lock(m_mutex);
  return m_operations;
}

void FakeWindow::set_visible(bool visible) {
  std::lock_guard lock(m_mutex);
  m_visible = visible;
}

void FakeWindow::fail_operations(std::string error) {
  std::lock_guard lock(m_mutex);
  m_error = std::move(error);
}

// Shared by the operations that return no value. The call is logged and the visibility flag
// updated before the error is looked at, so a failing "hide" still appears in operations() and
// still clears the flag.
std::expected<void, std::string> FakeWindow::record(std::string operation) {
  std::lock_guard lock(m_mutex);
  if (operation == "show") m_visible = true;
  if (operation == "hide") m_visible = false;
  m_operations.push_back(std::move(operation));
  if (m_error) return std::unexpected(*m_error);
  return {};
}

RecordingApp::RecordingApp() : main_window(std::make_shared<FakeWindow>()) {
  // The callback keeps a plain pointer to this app, so the window must not emit after the app is
  // destroyed.
  main_window->on_emit = [this](std::string_view event, std::string payload) { emit(event, std::move(payload)); };
}

void RecordingApp::emit(std::string_view event, std::string payload_json) {
  std::lock_guard lock(m_mutex);
  m_events.push_back(RecordedEvent{std::string(event), std::move(payload_json)});
  m_changed.notify_all();
}

std::shared_ptr<desktop::Window> RecordingApp::get_window(std::string_view label) {
  if (label != "main") return nullptr;
  return main_window;
}

void RecordingApp::request_exit(int exit_code) {
  std::lock_guard lock(m_mutex);
  m_exit_requests.push_back(exit_code);
  m_changed.notify_all();
}

std::vector<RecordedEvent> RecordingApp::events() const {
  std::lock_guard lock(m_mutex);
  return m_events;
}

std::vector<RecordedEvent> RecordingApp::events_named(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  std::vector<RecordedEvent> out;
  for (const auto& e : m_events)
    if (e.name == name) out.push_back(e);
  return out;
}

std::vector<int> RecordingApp::exit_requests() const {
  std::lock_guard lock(m_mutex);
  return m_exit_requests;
}

// The predicate runs with the mutex held, so it must look only at the list it is given; calling
// events() from it would deadlock. It is tested before the first wait, so events that came earlier
// count, and again after each wake-up, including those caused by exit requests.
bool RecordingApp::wait_for(const std::function<bool(const std::vector<RecordedEvent>&)>& predicate,
                            std::chrono::milliseconds limit) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, limit, [&] { return predicate(m_events); });
}

}  // namespace tovren::testing
