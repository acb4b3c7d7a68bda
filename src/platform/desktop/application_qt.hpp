#pragma once
// The running application on Qt: it owns the web-engine profile, the page bridge, the window
// `main`, the tray and the notifier, and is what the setup step sees as the App.

#include <QObject>
#include <QWebEngineProfile>
#include <atomic>
#include <memory>

#include "platform/desktop/app.hpp"
#include "platform/desktop/app_handle_qt.hpp"
#include "platform/desktop/builder.hpp"
#include "platform/desktop/notifier_dbus_qt.hpp"
#include "platform/desktop/page_channel.hpp"
#include "platform/desktop/scheme_handler_qt.hpp"
#include "platform/desktop/tray_qt.hpp"
#include "platform/desktop/web_view_qt.hpp"
#include "platform/desktop/window_handle_qt.hpp"

namespace tovren::desktop {

class ApplicationQt : public QObject, public App {
  Q_OBJECT
 public:
  ApplicationQt(AppDescription description, const AppBuilder& builder, bool with_notifications);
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
  AppDescription m_description;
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
