/*
 * Shows notifications over D-Bus and carries each response back to the worker that waits for it.
 * show() posts the work to the object's own thread, where notify_on_main() asks for the service's
 * capabilities if they are not yet known, sends the notification and files a promise under the id
 * it gets back. A later signal from the service settles that promise and so wakes wait_response().
 * The map of promises and the cached capability are touched on the object's thread alone, so they
 * need no lock, but that thread must run an event loop.
 */
#include "platform/desktop/notifier_dbus_qt.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QThread>
#include <QVariantMap>
#include <chrono>

namespace tovren::desktop {
namespace {

const QString kService = "org.freedesktop.Notifications";
const QString kPath = "/org/freedesktop/Notifications";
const QString kInterface = "org.freedesktop.Notifications";
constexpr int kCallTimeoutMs = 10000;

class DbusToast : public ToastHandle {
 public:
  explicit DbusToast(std::future<std::expected<ToastResponse, std::string>> response) : m_response(std::move(response)) {}
  std::expected<ToastResponse, std::string> wait_response() override {
    // Destroying the notifier destroys its unanswered promises, and get() then throws instead of
    // blocking for good.
    try {
      return m_response.get();
    } catch (const std::future_error&) {
      return std::unexpected("the notification service is no longer watched");
    }
  }

 private:
  std::future<std::expected<ToastResponse, std::string>> m_response;
};

}  // namespace

DbusNotifier::DbusNotifier(QObject* parent)
    : QObject(parent), m_watcher(kService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange) {
  auto bus = QDBusConnection::sessionBus();
  // D-Bus signals are matched to slots by signature text, so the parameter types named here must
  // stay in step with the slot declarations.
  bus.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(on_action_invoked(uint, QString)));
  bus.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(on_closed(uint, uint)));
  // A service that goes away takes its notifications with it: no response can come any more.
  connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this] { fail_all("the notification service went away"); });
}

std::string DbusNotifier::component_name() const { return "Freedesktop notification service (" + kService.toStdString() + ")"; }

std::expected<std::unique_ptr<ToastHandle>, std::string> DbusNotifier::show(const Notification& notification) {
  // Waiting on the object's own thread would block the event loop that has to run the queued call
  // and receive the D-Bus replies.
  if (QThread::currentThread() == thread()) {
    return std::unexpected("notifications are shown from a worker thread, not the main thread");
  }
  auto shown = std::make_shared<std::promise<Shown>>();
  auto result = shown->get_future();
  // The notification is copied and the promise shared because the caller may have timed out and
  // returned before this runs.
  QMetaObject::invokeMethod(
      this, [this, notification, shown] { notify_on_main(notification, shown); }, Qt::QueuedConnection);
  // One call here can need two D-Bus calls in a row, so the wait is 2 * 10000 + 1000 = 21000 ms, a
  // second more than both their timeouts together.
  if (result.wait_for(std::chrono::milliseconds(2 * kCallTimeoutMs + 1000)) != std::future_status::ready) {
    return std::unexpected("the notification service did not answer");
  }
  return result.get();
}

void DbusNotifier::notify_on_main(Notification notification, std::shared_ptr<std::promise<Shown>> shown) {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    shown->set_value(std::unexpected("no session bus: " + bus.lastError().message().toStdString()));
    return;
  }
  if (!m_body_markup) {
    // Bodies are escaped only for servers that read markup; others show the text as it is.
    auto caps = QDBusMessage::createMethodCall(kService, kPath, kInterface, "GetCapabilities");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(caps, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, notification = std::move(notification), shown] {
              watcher->deleteLater();
              QDBusPendingReply<QStringList> reply = *watcher;
              if (reply.isError()) {
                shown->set_value(std::unexpected(reply.error().message().toStdString()));
                return;
              }
              // With the answer cached, the second run of notify_on_main() passes the capability
              // branch and sends the notification.
              m_body_markup = reply.value().contains("body-markup");
              notify_on_main(notification, shown);
            });
    return;
  }
  // The service takes the actions as one flat list of alternating ids and labels, so two actions
  // make four entries.
  QStringList actions;
  for (const auto& action : notification.actions) {
    actions << QString::fromStdString(action.id) << QString::fromStdString(action.label);
  }
  const std::string body = *m_body_markup ? markup_escape(notification.body) : notification.body;
  auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
  // The argument types form the D-Bus signature, hence the explicit uint and int. A replaced id of
  // 0 asks for a new notification, and -1 leaves the expiry time to the service.
  call << QString("Tovren Games Launcher") << uint(0) << QString() << QString::fromStdString(notification.summary)
       << QString::fromStdString(body) << actions << QVariantMap() << int(-1);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, shown] {
    watcher->deleteLater();
    QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
      shown->set_value(std::unexpected(reply.error().message().toStdString()));
      return;
    }
    auto response = std::make_shared<std::promise<std::expected<ToastResponse, std::string>>>();
    m_waiting[reply.value()] = response;
    shown->set_value(std::make_unique<DbusToast>(response->get_future()));
  });
}

void DbusNotifier::on_action_invoked(uint id, const QString& action) {
  settle(id, ToastResponse{ToastResponseKind::activated, action.toStdString(), 0});
}

void DbusNotifier::on_closed(uint id, uint reason) { settle(id, ToastResponse{ToastResponseKind::dismissed, {}, reason}); }

// The signals also report other programs' notifications, whose ids are not in the map and are
// ignored. Erasing the entry makes the first response the one that counts: a close that follows an
// action finds nothing, where a second set_value would throw.
void DbusNotifier::settle(uint id, ToastResponse response) {
  auto found = m_waiting.find(id);
  if (found == m_waiting.end()) return;
  found->second->set_value(std::move(response));
  m_waiting.erase(found);
}

void DbusNotifier::fail_all(const std::string& why) {
  for (auto& [id, waiting] : m_waiting) waiting->set_value(std::unexpected(why));
  m_waiting.clear();
  // The next service may treat markup differently, so its capabilities are asked for again.
  m_body_markup.reset();
}

}  // namespace tovren::desktop
