#pragma once
// The running application on Qt: the handle that every thread may use, the window `main`,
// the page bridge and the tray.

#include <QObject>
#include <QPointer>
#include <QWebEngineProfile>
#include <atomic>
#include <memory>
#include <shared_mutex>

#include "platform/desktop/app.hpp"
#include "platform/desktop/builder.hpp"
#include "platform/desktop/notifier_dbus_qt.hpp"
#include "platform/desktop/page_channel.hpp"
#include "platform/desktop/scheme_handler_qt.hpp"
#include "platform/desktop/tray_qt.hpp"
#include "platform/desktop/web_view_qt.hpp"

namespace tovren::desktop {

class ApplicationQt;

// Usable from any thread; posts its work to the main thread. After shutdown began it does
// nothing.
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

class WindowQt : public Window {
 public:
  WindowQt(ApplicationQt* app, AppHandleQt* handle) : m_app(app), m_handle(handle) {}
  std::expected<void, std::string> show() override;
  std::expected<void, std::string> unminimize() override;
  std::expected<void, std::string> set_focus() override;
  std::expected<void, std::string> hide() override;
  std::expected<bool, std::string> is_visible() override;
  void emit(std::string_view event, std::string payload_json) override;

 private:
  template <typename Op>
  std::expected<void, std::string> act(Op op);

  ApplicationQt* m_app;
  AppHandleQt* m_handle;
};

class ApplicationQt : public QObject, public App {
  Q_OBJECT
 public:
  ApplicationQt(context::AppContext context, const AppBuilder& builder, bool with_notifications);
  ~ApplicationQt() override;

  // App, for the setup step
  AppHandlePtr handle() override { return m_handle; }
  std::optional<Image> default_window_icon() const override;
  std::expected<MenuItem, std::string> create_menu_item(std::string id, std::string text, bool enabled,
                                                        std::optional<std::string> accelerator) override;
  std::expected<Menu, std::string> create_menu(std::vector<MenuItem> items) override;
  std::expected<void, std::string> add_tray_icon(TrayIconSettings settings) override;

  // Main thread only.
  void open_main_window();
  MainWindowQt* main_window() const { return m_window; }
  bool main_window_alive() const { return m_window_alive.load(); }
  PageChannel& channel() { return *m_channel; }
  bool tray_reachable() const { return m_tray && m_tray->reachable(); }
  std::shared_ptr<DbusNotifier> notifier() const { return m_notifier; }
  std::shared_ptr<WindowQt> window_handle() const { return m_window_handle; }
  // Closes the window and the profile so that the page's storage is written out.
  void shut_down();

 private:
  context::AppContext m_context;
  const AppBuilder& m_builder;
  std::shared_ptr<AppHandleQt> m_handle;
  std::shared_ptr<WindowQt> m_window_handle;
  std::shared_ptr<DbusNotifier> m_notifier;
  std::unique_ptr<PageChannel> m_channel;
  QWebEngineProfile* m_profile = nullptr;
  AppSchemeHandler* m_scheme_handler = nullptr;
  FrameGuard* m_frame_guard = nullptr;
  MainWindowQt* m_window = nullptr;
  std::atomic<bool> m_window_alive{false};
  TrayQt* m_tray = nullptr;
};

}  // namespace tovren::desktop
