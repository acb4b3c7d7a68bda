// A small game for trying the launcher: started from it, it asks the launcher's game server who
// is signed in, reports a session (friends then see "Playing …") and sends feedback, which the
// launcher relays to the studio's web API.
//
// TOVREN_DEMO_GAME_FEEDBACK=<text> drives it without a person: once the session is reported it
// sends <text> as feedback titled "Played by <the player's name>" and ends, with exit code 0 when
// every step was answered with success and 1 otherwise. Each step is printed on standard output.

#include <QApplication>
#include <QTextStream>
#include <cstdio>

#include "game_server.hpp"
#include "game_window.hpp"

namespace {

QString argument(const QStringList& args, const QString& name) {
  for (const QString& arg : args) {
    if (arg.startsWith(name)) return arg.mid(name.size());
  }
  return {};
}

void say(const QString& step, const demo::Answer& answer) {
  QTextStream out(stdout);
  out << step << ": " << (answer ? QStringLiteral("ok") : answer.error()) << Qt::endl;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  QString port = argument(args, QStringLiteral("--tovren-port="));
  if (port.isEmpty()) port = qEnvironmentVariable("TOVREN_LAUNCHER_PORT", QStringLiteral("27088"));
  QString app_id = argument(args, QStringLiteral("--tovren-app-id="));
  if (app_id.isEmpty()) app_id = qEnvironmentVariable("TOVREN_LAUNCHER_APP_ID", QStringLiteral("demo-game"));
  bool port_ok = false;
  const quint16 port_number = port.toUShort(&port_ok);
  if (!port_ok || port_number == 0) {
    std::fprintf(stderr, "tovren-demo-game: the game server port must be a number from 1 to 65535, not \"%s\"\n",
                 qPrintable(port));
    return 2;
  }

  QString game_key = argument(args, QStringLiteral("--tovren-game-key="));
  if (game_key.isEmpty()) game_key = qEnvironmentVariable("TOVREN_LAUNCHER_GAME_KEY");
  demo::GameServer server(port_number, game_key);
  demo::GameWindow window(server, app_id);
  window.show();
  const QString autopilot = qEnvironmentVariable("TOVREN_DEMO_GAME_FEEDBACK");
  window.start([&window, &app, autopilot](demo::Answer started) {
    say(QStringLiteral("session"), started);
    if (autopilot.isEmpty()) return;
    if (!started) {
      app.exit(1);
      return;
    }
    // The title names the player the game was told about, so the studio's copy shows it.
    const QString title = QStringLiteral("Played by %1").arg(window.player_name());
    window.send_feedback(title, autopilot, [&window, &app](demo::Answer sent) {
      say(QStringLiteral("feedback"), sent);
      window.close();
      app.exit(sent ? 0 : 1);
    });
  });
  return app.exec();
}
