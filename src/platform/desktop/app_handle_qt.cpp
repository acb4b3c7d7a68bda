/*
 * Forwards requests from any thread to the application object on the main thread. Events, exit
 * requests and caller-supplied work go through post(), which queues them while the application is
 * alive and drops them once shut_down() has cleared the flag.
 */
#include "platform/desktop/app_handle_qt.hpp"

#include <QCoreApplication>

#include "platform/desktop/application_qt.hpp"
#include "platform/desktop/main_thread_qt.hpp"

namespace tovren::desktop {

bool AppHandleQt::post(std::function<void()> work) {
  std::shared_lock lock(m_alive_mutex);
  if (!m_alive) return false;
  // Queued even when the caller is already on the main thread. The shared lock is held meanwhile,
  // so shut_down() waits until the work is posted.
  QMetaObject::invokeMethod(m_app, std::move(work), Qt::QueuedConnection);
  return true;
}

void AppHandleQt::emit(std::string_view event, std::string payload_json) {
  post([app = m_app, event = std::string(event), payload = std::move(payload_json)]() mutable {
    app->channel().emit(std::move(event), std::move(payload));
  });
}

std::shared_ptr<Window> AppHandleQt::get_window(std::string_view label) {
  if (label != "main" || !m_app->main_window_alive()) return nullptr;
  return m_app->window_handle();
}

void AppHandleQt::request_exit(int exit_code) {
  post([exit_code] { QCoreApplication::exit(exit_code); });
}

void AppHandleQt::run_on_main_thread(std::function<void()> work) { post(std::move(work)); }

bool AppHandleQt::tray_icon_reachable() {
  return on_main_thread<bool>(m_app, [app = m_app] { return app->tray_reachable(); }, false);
}

std::shared_ptr<Notifier> AppHandleQt::notifier() { return m_app->notifier(); }

void AppHandleQt::shut_down() {
  std::unique_lock lock(m_alive_mutex);
  m_alive = false;
}

}  // namespace tovren::desktop
