#pragma once
// The launcher lives in the tray: closing `main` hides it, the tray icon brings it back or
// quits, and a second start brings it forward. These handlers run on the main thread; the
// delayed quit runs on the shared async runtime.

#include <asio/awaitable.hpp>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/task_runtime.hpp"
#include "platform/desktop/app_handle.hpp"
#include "platform/desktop/tray.hpp"
#include "platform/desktop/window_event.hpp"

namespace tovren::lib {

inline constexpr std::chrono::milliseconds QUIT_DELAY{600};
inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";
inline constexpr std::string_view APP_CLOSE_REQUESTED_EVENT = "app-close-requested";
inline constexpr std::string_view SHOW_MENU_ITEM_ID = "show";
inline constexpr std::string_view QUIT_MENU_ITEM_ID = "quit";
inline constexpr std::string_view SHOW_MENU_ITEM_TEXT = "Open TovrenLauncher";
inline constexpr std::string_view QUIT_MENU_ITEM_TEXT = "Quit";
inline constexpr std::string_view TRAY_TOOLTIP = "Tovren Games Launcher";

// Shows, unminimizes and focuses `main`, in that order, each step's error ignored.
void focus_main_window(desktop::AppHandle& app);

// A close request hides the window while the launcher is not exiting. Where no tray host shows
// our icon a hidden window could not be brought back, so the close runs the Quit flow instead.
void on_window_event(const desktop::AppHandlePtr& app, desktop::Window& window, desktop::WindowEvent& event,
                     runtime::TaskRuntime& runtime);

// A left-button release toggles `main` between hidden and shown; every other event is ignored.
void on_tray_icon_event(const desktop::AppHandlePtr& app, const desktop::TrayIconEvent& event);

void on_tray_menu_event(const desktop::AppHandlePtr& app, const desktop::MenuEvent& event, runtime::TaskRuntime& runtime);

// The Quit flow, once per process: set APP_EXITING, tell the page, exit 0 after QUIT_DELAY.
void begin_quit(const desktop::AppHandlePtr& app, runtime::TaskRuntime& runtime);

asio::awaitable<void> quit_after_delay(desktop::AppHandlePtr app, runtime::TaskRuntime* runtime);

void on_second_instance(const desktop::AppHandlePtr& app, const std::vector<std::string>& argv,
                        const std::string& cwd);

}  // namespace tovren::lib
