/*
 * Lets worker threads show a notification and block for its response while the D-Bus traffic stays
 * on the object's own thread.
 */
#pragma once
// Desktop notifications through the freedesktop notification service on the session bus.

#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <future>
#include <map>
#include <memory>
#include <optional>

#include "platform/desktop/notifier.hpp"

namespace tovren::desktop {

class DbusNotifier : public QObject, public Notifier {
  Q_OBJECT
 public:
  explicit DbusNotifier(QObject* parent = nullptr);
  std::string component_name() const override;
  std::expected<std::unique_ptr<ToastHandle>, std::string> show(const Notification& notification) override;

 private Q_SLOTS:
  void on_action_invoked(uint id, const QString& action);
  void on_closed(uint id, uint reason);

 private:
  using Shown = std::expected<std::unique_ptr<ToastHandle>, std::string>;
  void notify_on_main(Notification notification, std::shared_ptr<std::promise<Shown>> shown);
  void settle(uint id, ToastResponse response);
  void fail_all(const std::string& why);

  // Whether the service reads markup in bodies; empty until it has been asked, and again after the
  // service changes owner.
  std::optional<bool> m_body_markup;
  // The unanswered notifications by the id the service gave them; an entry goes with its first
  // response.
  std::map<uint, std::shared_ptr<std::promise<std::expected<ToastResponse, std::string>>>> m_waiting;
  QDBusServiceWatcher m_watcher;
};

}  // namespace tovren::desktop
