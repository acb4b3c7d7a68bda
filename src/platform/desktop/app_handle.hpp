#pragma once
// What the native parts use of the running desktop application, without knowing the GUI
// toolkit behind it: events to the page, the window `main`, an exit request and work carried
// to the main thread. Handles are shared pointers, cloned freely and usable from any thread.

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop/event_emitter.hpp"

namespace tovren::desktop {

class Notifier;

// One window. Every operation may be called from any thread: it is carried to the main thread
// and its outcome returned. An error is a text.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::expected<void, std::string> show() = 0;
  virtual std::expected<void, std::string> unminimize() = 0;
  virtual std::expected<void, std::string> set_focus() = 0;
  virtual std::expected<void, std::string> hide() = 0;
  virtual std::expected<bool, std::string> is_visible() = 0;
  // Emits an event through this window (to every listener of the page).
  virtual void emit(std::string_view event, std::string payload_json) = 0;
};

class AppHandle : public EventEmitter {
 public:
  // The window with this label, or null once it is gone (the only window is "main").
  virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;
  // Asks for an orderly end of the event loop with this exit code.
  virtual void request_exit(int exit_code) = 0;
  // Runs `work` on the main thread, after the current event; never waits.
  virtual void run_on_main_thread(std::function<void()> work) = 0;
  // Whether a tray host shows our tray icon, so that a hidden window can be brought back.
  virtual bool tray_icon_reachable() { return false; }
  // The desktop-notification service, or null when the notification plug-in is not installed.
  virtual std::shared_ptr<Notifier> notifier() { return nullptr; }
};

using AppHandlePtr = std::shared_ptr<AppHandle>;

}  // namespace tovren::desktop
