#pragma once
// The tray icon and its menu on Qt: a StatusNotifierItem where a tray host runs one, the
// older system-tray protocol otherwise.

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

#include "platform/desktop/tray.hpp"

namespace tovren::desktop {

class TrayQt : public QObject {
  Q_OBJECT
 public:
  TrayQt(TrayIconSettings settings, AppHandlePtr app, QObject* parent);
  // Whether a tray host shows the icon.
  bool reachable() const;

 private:
  void on_activated(QSystemTrayIcon::ActivationReason reason);

  TrayIconSettings m_settings;
  AppHandlePtr m_app;
  std::unique_ptr<QMenu> m_menu;
  QSystemTrayIcon* m_icon;
};

}  // namespace tovren::desktop
