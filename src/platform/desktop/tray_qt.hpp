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
  TrayQt(TrayIconSpec spec, AppHandlePtr app, QObject* parent);
  // Whether a tray host shows the icon.
  bool reachable() const;

 private:
  void on_activated(QSystemTrayIcon::ActivationReason reason);

  TrayIconSpec m_spec;
  AppHandlePtr m_app;
  std::unique_ptr<QMenu> m_menu;
  QSystemTrayIcon* m_icon;
};

}  // namespace tovren::desktop
