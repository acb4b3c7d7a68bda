/*
 * Builds a tray icon and its menu from the settings and turns Qt's signals into the
 * toolkit-independent events. The constructor wires everything up and shows the icon; from then
 * on, menu choices and icon clicks reach the handlers kept in the settings, together with the app
 * handle. Either handler may be empty.
 */
#include "platform/desktop/tray_qt.hpp"

#include <QCursor>
#include <QImage>
#include <QPixmap>

namespace tovren::desktop {

TrayQt::TrayQt(TrayIconSettings settings, AppHandlePtr app, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_app(std::move(app)), m_menu(std::make_unique<QMenu>()) {
  // Wraps the pixels without copying; a row is width * 4 bytes, so 128 for 32 pixels, and the span
  // must hold `height` such rows.
  const QImage image(m_settings.icon.rgba.data(), m_settings.icon.width, m_settings.icon.height, m_settings.icon.width * 4,
                     QImage::Format_RGBA8888);
  m_icon = new QSystemTrayIcon(QIcon(QPixmap::fromImage(image)), this);
  m_icon->setToolTip(QString::fromStdString(m_settings.tooltip));
  for (const auto& item : m_settings.menu.items) {
    QAction* action = m_menu->addAction(QString::fromStdString(item.text));
    action->setEnabled(item.enabled);
    if (item.accelerator) action->setShortcut(QKeySequence(QString::fromStdString(*item.accelerator)));
    connect(action, &QAction::triggered, this, [this, id = item.id] {
      if (m_settings.on_menu_event) m_settings.on_menu_event(m_app, MenuEvent{id});
    });
  }
  // The icon does not take ownership of the menu: m_menu does, while the icon is a child of this
  // object.
  m_icon->setContextMenu(m_menu.get());
  connect(m_icon, &QSystemTrayIcon::activated, this, &TrayQt::on_activated);
  m_icon->show();
}

bool TrayQt::reachable() const { return QSystemTrayIcon::isSystemTrayAvailable() && m_icon->isVisible(); }

void TrayQt::on_activated(QSystemTrayIcon::ActivationReason reason) {
  // Qt reports a finished click, so every click arrives as a button release.
  TrayIconEvent event;
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      event = {TrayIconEventKind::click, MouseButton::left, MouseButtonState::up};
      // popup returns at once, so the click is still reported below while the menu is open.
      if (m_settings.menu_on_left_click) m_menu->popup(QCursor::pos());
      break;
    case QSystemTrayIcon::DoubleClick:
      event = {TrayIconEventKind::double_click, MouseButton::left, MouseButtonState::up};
      break;
    case QSystemTrayIcon::MiddleClick:
      event = {TrayIconEventKind::click, MouseButton::middle, MouseButtonState::up};
      break;
    case QSystemTrayIcon::Context:
      event = {TrayIconEventKind::click, MouseButton::right, MouseButtonState::up};
      break;
    default:
      return;
  }
  if (m_settings.on_icon_event) m_settings.on_icon_event(m_app, event);
}

}  // namespace tovren::desktop
