/*
 * Connects window, tray and second-start events to showing, hiding or quitting. Both ways to quit,
 * the menu item and a close without a reachable tray icon, meet in begin_quit, where the shared
 * APP_EXITING flag lets one quit proceed. From then on close requests are no longer held back.
 */
#include "lib/shell.hpp"

#include "lib/app_exiting.hpp"
#include "platform/log.hpp"

namespace tovren::lib {

void focus_main_window(desktop::AppHandle& app) {
  auto window = app.get_window(MAIN_WINDOW_LABEL);
  if (!window) return;
  (void)window->show();
  (void)window->unminimize();
  (void)window->set_focus();
}

void on_window_event(const desktop::AppHandlePtr& app, desktop::Window& window, desktop::WindowEvent& event,
                     runtime::TaskRuntime& runtime) {
  if (event.kind() != desktop::WindowEventKind::close_requested) return;
  if (APP_EXITING.load()) return;
  // Needed on both branches: hiding keeps the window for later, and quitting needs it open while
  // the page handles the event sent by begin_quit.
  event.prevent_close();
  if (app->tray_icon_reachable()) {
    (void)window.hide();
  } else {
    begin_quit(app, runtime);
  }
}

void on_tray_icon_event(const desktop::AppHandlePtr& app, const desktop::TrayIconEvent& event) {
  // A full click has a press and a release; acting on both would toggle the window twice and leave
  // it as it was.
  const bool left_release = event.kind == desktop::TrayIconEventKind::click &&
                            event.button == desktop::MouseButton::left &&
                            event.button_state == desktop::MouseButtonState::up;
  if (!left_release) return;
  auto window = app->get_window(MAIN_WINDOW_LABEL);
  if (!window) return;
  auto visible = window->is_visible();
  // If visibility can't be read, the window is shown rather than hidden.
  if (visible && *visible) {
    (void)window->hide();
    return;
  }
  (void)window->show();
  (void)window->unminimize();
  (void)window->set_focus();
}

void on_tray_menu_event(const desktop::AppHandlePtr& app, const desktop::MenuEvent& event, runtime::TaskRuntime& runtime) {
  if (event.id == SHOW_MENU_ITEM_ID) {
    focus_main_window(*app);
  } else if (event.id == QUIT_MENU_ITEM_ID) {
    begin_quit(app, runtime);
  }
}

void begin_quit(const desktop::AppHandlePtr& app, runtime::TaskRuntime& runtime) {
  // exchange sets the flag and returns its old value in one step: the first call gets false and
  // continues, a repeated Quit gets true and stops.
  if (APP_EXITING.exchange(true)) return;
  desktop::AppHandlePtr handle = app;
  // A missing window skips the message only; the exit is still scheduled.
  if (auto window = app->get_window(MAIN_WINDOW_LABEL)) window->emit(APP_CLOSE_REQUESTED_EVENT, "null");
  runtime.spawn(quit_after_delay(std::move(handle), &runtime));
}

// The handle is taken by value so the coroutine keeps its own copy across the 600 ms wait, after
// the event handler has returned. The runtime is a plain pointer and must outlive the task.
asio::awaitable<void> quit_after_delay(desktop::AppHandlePtr app, runtime::TaskRuntime* runtime) {
  co_await runtime->sleep_for(QUIT_DELAY);
  app->request_exit(0);
}

void on_second_instance(const desktop::AppHandlePtr& app, const std::vector<std::string>& /*argv*/,
                        const std::string& /*cwd*/) {
  log::info(log::lib_target, "Second Tovren Launcher instance launched. Focusing existing instance.");
  focus_main_window(*app);
}

}  // namespace tovren::lib
