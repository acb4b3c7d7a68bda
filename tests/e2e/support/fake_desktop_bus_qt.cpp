// A stand-in for the desktop's bus services in browser tests of the real launcher: a
// StatusNotifierWatcher (so Qt shows its tray icon as a StatusNotifierItem), a client that
// clicks that item and its menu, and a notification server that records what it is asked to
// show. Commands arrive one per line on standard input; answers and sightings go to standard
// output as one JSON object per line.
//
//   activate                       left click on the tray icon
//   tray-info                      {"tooltip": title, "icons": ["32x32", ...]} of the tray icon
//   menu-labels                    {"labels": [...]} of the tray menu
//   menu-click <label>             clicks the menu item with that label
//   notification-action <id> <key> the user clicked an action of notification <id>
//   notification-close <id>        the user dismissed notification <id>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QJsonObject& object) {
  std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
  std::fputc('\n', stdout);
  // A piped stdout is block-buffered, so without the flush a test waiting for an answer would see
  // nothing until the buffer filled or the program ended.
  std::fflush(stdout);
}

// One item of a dbusmenu layout. The id has to be kept because a click is sent back to the menu by
// id, not by label.
struct MenuNode {
  int id = 0;
  QVariantMap properties;
  QList<MenuNode> children;
};

// Reads the wire structure of id, property map and array of children. The order of reads must
// match the signature, and each begin call needs its matching end call before the next field can
// be read.
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuNode& node) {
  arg.beginStructure();
  arg >> node.id >> node.properties;
  arg.beginArray();
  while (!arg.atEnd()) {
    QDBusVariant child;
    arg >> child;
    MenuNode sub;
    // Each child travels as a variant whose content is still an undecoded QDBusArgument;
    // extracting that and streaming it calls this operator again, one level deeper.
    child.variant().value<QDBusArgument>() >> sub;
    node.children << sub;
  }
  arg.endArray();
  arg.endStructure();
  return arg;
}

// Strips every ampersand, so "&Quit" becomes "Quit". Both menu commands compare and print this
// form, so menu-click has to be given a label as menu-labels shows it.
QString plain_label(QString label) { return label.remove('&'); }

struct IconPixmap {
  int width = 0;
  int height = 0;
  QByteArray bytes;
};

const QDBusArgument& operator>>(const QDBusArgument& arg, IconPixmap& pixmap) {
  arg.beginStructure();
  arg >> pixmap.width >> pixmap.height >> pixmap.bytes;
  arg.endStructure();
  return arg;
}

// Reads a whole array of pixmaps, giving "32x32" for one of width 32 and height 32. It also moves
// the argument past the array, which tray-info relies on to reach the fields behind it.
QStringList icon_sizes(const QDBusArgument& arg) {
  QStringList sizes;
  arg.beginArray();
  while (!arg.atEnd()) {
    IconPixmap pixmap;
    arg >> pixmap;
    sizes << QString("%1x%2").arg(pixmap.width).arg(pixmap.height);
  }
  arg.endArray();
  return sizes;
}

// Remembers one tray item, the last to register. The service stays empty until the first
// registration, and Controller tests that before it sends anything to the item. QDBusContext is
// the base that lets a slot ask who called it.
class Watcher : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host_registered)
  Q_PROPERTY(int ProtocolVersion READ protocol_version)
 public:
  QString service;
  QString path;

  QStringList items() const { return service.isEmpty() ? QStringList() : QStringList{service + path}; }
  // Reported as true without any host having registered, so a client that checks for a host before
  // showing its item finds one.
  bool host_registered() const { return true; }
  int protocol_version() const { return 0; }

 public Q_SLOTS:
  // Accepts either form of registration. An argument such as "/Item" is an object path, so the
  // service is the caller's own bus name; an argument such as "org.example.Item" is the service,
  // and the path is the conventional default.
  void RegisterStatusNotifierItem(const QString& name) {
    if (name.startsWith('/')) {
      // The message is available only while a D-Bus call is being handled, so the sender has to be
      // copied here.
      service = message().service();
      path = name;
    } else {
      service = name;
      path = "/StatusNotifierItem";
    }
    say({{"item", service}, {"path", path}});
    Q_EMIT StatusNotifierItemRegistered(service);
  }
  void RegisterStatusNotifierHost(const QString&) {}

 Q_SIGNALS:
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierItemUnregistered(const QString& service);
  void StatusNotifierHostRegistered();
};

// Signals emitted on this object reach the bus because main registers it with its full contents.
// Controller uses that to play the user who clicks or dismisses a notification.
class Notifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  // Starts at 1 because the notification protocol does not allow 0 as an id.
  uint next_id = 1;

 public Q_SLOTS:
  QStringList GetCapabilities() { return {"actions", "body", "body-markup"}; }
  // QtDBus sends the return value first and then each non-const reference parameter, so the caller
  // receives name, vendor, version and protocol version in that order.
  QString GetServerInformation(QString& vendor, QString& version, QString& protocol_version) {
    vendor = "tests";
    version = "1";
    protocol_version = "1.2";
    return "fake-notifications";
  }
  // Every call takes a fresh id, since the id to replace, the second argument, is not used. The
  // actions are a flat list that alternates key and label, and they are printed in that form.
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap&, int) {
    const uint id = next_id++;
    say({{"notification", int(id)},
         {"app", app},
         {"summary", summary},
         {"body", body},
         {"actions", QJsonArray::fromStringList(actions)}});
    return id;
  }
  // Reason 3 in the protocol means closed by a CloseNotification call; the command
  // notification-close sends 2, dismissed by the user. The id is not checked against those handed
  // out.
  void CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }

 Q_SIGNALS:
  void NotificationClosed(uint id, uint reason);
  void ActionInvoked(uint id, const QString& action);
};

// Turns lines from standard input into bus calls and signals, one after another. It borrows both
// service objects, so they must outlive it; main declares them first for that reason.
class Controller : public QObject {
  Q_OBJECT
 public:
  Controller(Watcher* watcher, Notifications* notifications) : m_watcher(watcher), m_notifications(notifications) {
    m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_stdin, &QSocketNotifier::activated, this, &Controller::read_commands);
  }

 private:
  void read_commands() {
    char buffer[4096];
    // One read per activation is enough, because the notifier fires again while input remains. End
    // of input or a read error ends the program, so it stops when the test closes the pipe.
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      QCoreApplication::quit();
      return;
    }
    // A read can end in the middle of a line or hold several. "acti" followed by "vate\n" runs one
    // command, and an unfinished rest waits here for the next read.
    m_pending += QString::fromUtf8(buffer, got);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
      const QString line = m_pending.left(end).trimmed();
      m_pending.remove(0, end + 1);
      if (!line.isEmpty()) run(line);
    }
  }

  QDBusMessage item_call(const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(m_watcher->service, m_watcher->path, interface, method);
  }

  // Takes two calls: the item's Menu property gives the object path, then that object gives its
  // layout. The path is handed back because the click event must go to the same object. An error
  // reply to either call gives nullopt.
  std::optional<MenuNode> menu(QString& menu_path) {
    auto get = item_call("org.freedesktop.DBus.Properties", "Get");
    get << QString("org.kde.StatusNotifierItem") << QString("Menu");
    auto reply = QDBusConnection::sessionBus().call(get);
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    menu_path = qvariant_cast<QDBusObjectPath>(reply.arguments().value(0).value<QDBusVariant>().variant()).path();
    auto layout = QDBusMessage::createMethodCall(m_watcher->service, menu_path, "com.canonical.dbusmenu", "GetLayout");
    // Parent 0 is the root, depth -1 asks for the whole tree, and an empty name list asks for all
    // properties.
    layout << 0 << -1 << QStringList();
    auto answer = QDBusConnection::sessionBus().call(layout);
    // The reply holds a revision number and then the layout, hence the two arguments and index 1
    // below.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() < 2) return std::nullopt;
    MenuNode root;
    answer.arguments().at(1).value<QDBusArgument>() >> root;
    return root;
  }

  void run(const QString& line) {
    const QStringList words = line.split(' ');
    const QString command = words.value(0);
    if (m_watcher->service.isEmpty() && (command == "activate" || command.startsWith("menu-") || command == "tray-info")) {
      say({{"error", "no tray item registered"}});
      return;
    }
    if (command == "activate") {
      auto call = item_call("org.kde.StatusNotifierItem", "Activate");
      call << 0 << 0;
      auto reply = QDBusConnection::sessionBus().call(call);
      say({{"done", command}, {"ok", reply.type() == QDBusMessage::ReplyMessage}});
    } else if (command == "tray-info") {
      // Fetches one property of the tray item. After a failed call there is no first argument, and
      // the chain of defaults ends in an invalid variant.
      auto property = [&](const char* name) {
        auto get = item_call("org.freedesktop.DBus.Properties", "Get");
        get << QString("org.kde.StatusNotifierItem") << QString(name);
        return QDBusConnection::sessionBus().call(get).arguments().value(0).value<QDBusVariant>().variant();
      };
      // ToolTip is (icon name, icon pixmaps, title, text).
      const QDBusArgument tooltip = property("ToolTip").value<QDBusArgument>();
      QString icon_name, title, text;
      tooltip.beginStructure();
      tooltip >> icon_name;
      // Called only to step over the pixmap array; the title cannot be read before the array has
      // been consumed.
      icon_sizes(tooltip);
      tooltip >> title >> text;
      tooltip.endStructure();
      say({{"tooltip", title}, {"icons", QJsonArray::fromStringList(icon_sizes(property("IconPixmap").value<QDBusArgument>()))}});
    } else if (command == "menu-labels" || command == "menu-click") {
      QString menu_path;
      auto root = menu(menu_path);
      if (!root) {
        say({{"error", "no menu"}});
        return;
      }
      QStringList labels;
      // Everything after the first space, so a label may itself contain spaces: "menu-click Open
      // Game" looks for "Open Game".
      const QString wanted = line.section(' ', 1);
      // Only the top level of the menu is searched, and the first matching label is clicked.
      for (const auto& child : root->children) {
        const QString label = plain_label(child.properties.value("label").toString());
        labels << label;
        if (command == "menu-click" && label == wanted) {
          auto event = QDBusMessage::createMethodCall(m_watcher->service, menu_path, "com.canonical.dbusmenu", "Event");
          // The data argument must travel as a D-Bus variant, so the 0 is wrapped in a
          // QDBusVariant; a bare integer would change the call's signature. The last argument is
          // the timestamp.
          event << child.id << QString("clicked") << QVariant::fromValue(QDBusVariant(0)) << uint(0);
          auto reply = QDBusConnection::sessionBus().call(event);
          say({{"done", command}, {"ok", reply.type() == QDBusMessage::ReplyMessage}});
          return;
        }
      }
      if (command == "menu-labels") {
        say({{"labels", QJsonArray::fromStringList(labels)}});
      } else {
        say({{"error", "no menu item " + wanted}});
      }
    } else if (command == "notification-action") {
      Q_EMIT m_notifications->ActionInvoked(words.value(1).toUInt(), words.value(2));
      say({{"done", command}, {"ok", true}});
    } else if (command == "notification-close") {
      Q_EMIT m_notifications->NotificationClosed(words.value(1).toUInt(), 2);
      say({{"done", command}, {"ok", true}});
    } else {
      say({{"error", "unknown command " + command}});
    }
  }

  Watcher* m_watcher;
  Notifications* m_notifications;
  QSocketNotifier* m_stdin;
  QString m_pending;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    say({{"error", "no session bus"}});
    return 1;
  }
  Watcher watcher;
  Notifications notifications;
  const bool with_tray = !app.arguments().contains("--no-tray");
  const bool with_notifications = !app.arguments().contains("--no-notifications");
  if (with_tray) {
    // The object is registered before the name is requested, so a client that reacts to the name
    // appearing finds the object already there.
    bus.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAllContents);
    bus.registerService("org.kde.StatusNotifierWatcher");
  }
  if (with_notifications) {
    bus.registerObject("/org/freedesktop/Notifications", &notifications, QDBusConnection::ExportAllContents);
    bus.registerService("org.freedesktop.Notifications");
  }
  Controller controller(&watcher, &notifications);
  // Printed once the registration steps have run, so a test can wait for this line before it
  // starts the launcher.
  say({{"ready", true}});
  return app.exec();
}

#include "fake_desktop_bus_qt.moc"
