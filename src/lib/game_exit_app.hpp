#pragma once
// The application handle a launch from the developer hub is given: everything passes through to
// the real one, and the first `game-process-exited` of that launch is also told to `on_exit`
// (the game server then knows the program no longer runs).

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/desktop/app_handle.hpp"

namespace tovren::lib {

class GameExitApp : public desktop::AppHandle {
 public:
  GameExitApp(desktop::AppHandlePtr app, std::function<void()> on_exit)
      : m_app(std::move(app)), m_on_exit(std::move(on_exit)) {}

  void emit(std::string_view event, std::string payload_json) override {
    if (event == "game-process-exited") exited();
    if (m_app) m_app->emit(event, std::move(payload_json));
  }
  // The launch did not start anything.
  void exited() {
    if (!m_told.exchange(true)) m_on_exit();
  }

  std::shared_ptr<desktop::Window> get_window(std::string_view label) override {
    return m_app ? m_app->get_window(label) : nullptr;
  }
  void request_exit(int exit_code) override {
    if (m_app) m_app->request_exit(exit_code);
  }
  void run_on_main_thread(std::function<void()> work) override {
    if (m_app) m_app->run_on_main_thread(std::move(work));
  }
  bool tray_icon_reachable() override { return m_app && m_app->tray_icon_reachable(); }
  std::shared_ptr<desktop::Notifier> notifier() override { return m_app ? m_app->notifier() : nullptr; }

 private:
  desktop::AppHandlePtr m_app;
  std::function<void()> m_on_exit;
  std::atomic<bool> m_told{false};
};

}  // namespace tovren::lib
