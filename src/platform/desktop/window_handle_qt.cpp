/*
 * Each window call packs its work into a lambda and hands it to `on_main_thread`, with the error
 * to return if no answer comes. The lambda asks the application for the window when it runs, so a
 * window that has gone gives an error, not a stale pointer. `act` does this for operations without
 * a result, while `emit` skips it and goes straight to the app handle.
 */
#include "platform/desktop/window_handle_qt.hpp"

#include "platform/desktop/app_handle_qt.hpp"
#include "platform/desktop/application_qt.hpp"
#include "platform/desktop/main_thread_qt.hpp"

namespace tovren::desktop {

template <typename Op>
std::expected<void, std::string> WindowQt::act(Op op) {
  using Result = std::expected<void, std::string>;
  // `op` and the app pointer are captured by value, so the lambda refers to nothing in this stack
  // frame.
  return on_main_thread<Result>(
      m_app,
      [app = m_app, op]() -> Result {
        MainWindowQt* window = app->main_window();
        if (!window) return std::unexpected("the window main is gone");
        op(*window);
        return {};
      },
      std::unexpected("the window main did not answer"));
}

std::expected<void, std::string> WindowQt::show() {
  return act([](MainWindowQt& w) { w.show(); });
}

std::expected<void, std::string> WindowQt::unminimize() {
  return act([](MainWindowQt& w) {
    // Only the minimized bit is cleared, so a maximized window stays maximized.
    if (w.windowState() & Qt::WindowMinimized) w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
  });
}

std::expected<void, std::string> WindowQt::set_focus() {
  return act([](MainWindowQt& w) {
    w.raise();
    w.activateWindow();
  });
}

std::expected<void, std::string> WindowQt::hide() {
  return act([](MainWindowQt& w) { w.hide(); });
}

std::expected<bool, std::string> WindowQt::is_visible() {
  using Result = std::expected<bool, std::string>;
  return on_main_thread<Result>(
      m_app,
      [app = m_app]() -> Result {
        MainWindowQt* window = app->main_window();
        if (!window) return std::unexpected("the window main is gone");
        return window->isVisible();
      },
      std::unexpected("the window main did not answer"));
}

void WindowQt::emit(std::string_view event, std::string payload_json) { m_handle->emit(event, std::move(payload_json)); }

}  // namespace tovren::desktop
