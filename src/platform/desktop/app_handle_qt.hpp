#pragma once
// The application handle on Qt: usable from any thread, it posts its work to the main thread.
// After shutdown began it does nothing.

#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "platform/desktop/app_handle.hpp"

namespace tovren::desktop {

class ApplicationQt;

class AppHandleQt : public AppHandle {
 public:
  explicit AppHandleQt(ApplicationQt* app) : m_app(app) {}
  void emit(std::string_view event, std::string payload_json) override;
  std::shared_ptr<Window> get_window(std::string_view label) override;
  void request_exit(int exit_code) override;
  void run_on_main_thread(std::function<void()> work) override;
  bool tray_icon_reachable() override;
  std::shared_ptr<Notifier> notifier() override;

  void shut_down();

 private:
  bool post(std::function<void()> work);

  ApplicationQt* m_app;
  std::shared_mutex m_alive_mutex;
  bool m_alive = true;
};

}  // namespace tovren::desktop
