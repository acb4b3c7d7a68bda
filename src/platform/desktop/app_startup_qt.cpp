// Process start-up of the desktop application: the single-instance guard, the toolkit, the
// termination signals, the window and the setup step, then the event loop.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/desktop/application_qt.hpp"
#include "platform/desktop/builder.hpp"
#include "platform/desktop/engine_setup_qt.hpp"
#include "platform/desktop/scheme_handler_qt.hpp"
#include "platform/desktop/single_instance.hpp"

namespace tovren::desktop {
namespace {

// Carries termination signals into the event loop: the signal handler writes to [1] and the socket
// notifier reads from [0].
int g_signal_pipe[2] = {-1, -1};

// A signal may interrupt any code, so the handler does nothing but write(), which is
// async-signal-safe; Qt calls are made later, from the loop.
void on_termination_signal(int) {
  const char byte = 1;
  (void)!::write(g_signal_pipe[1], &byte, 1);
}

QtMessageHandler g_previous_handler = nullptr;

// Qt ends the process on a fatal message (no display, no platform plug-in): say so and end
// with the start-up failure code instead of an abort.
void message_handler(QtMsgType type, const QMessageLogContext& where, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "tovren-launcher: error while running the application: %s\n", qPrintable(message));
    std::_Exit(101);
  }
  if (g_previous_handler) g_previous_handler(type, where, message);
}

// QT_QPA_PLATFORM counts as well, since it can choose a platform plug-in that needs no display
// server.
bool has_display() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

std::expected<int, std::string> AppBuilder::build_and_run(AppDescription description, int argc, char** argv) {
  // Both steps come before the QApplication, because Qt WebEngine expects custom URL schemes to be
  // registered before the application object exists.
  if (auto prepared = prepare_engine_environment(); !prepared) return std::unexpected(prepared.error());
  register_app_scheme();

  std::unique_ptr<PrimaryInstance> primary;
  SecondInstanceCallback on_second_instance;
  bool with_notifications = false;
  for (const auto& plugin : m_plugins) {
    if (std::holds_alternative<NotificationPlugin>(plugin)) {
      with_notifications = true;
      continue;
    }
    on_second_instance = std::get<SingleInstancePlugin>(plugin).on_second_instance;
    HandOver mine;
    std::error_code ignored;
    mine.cwd = std::filesystem::current_path(ignored).string();
    mine.argv.assign(argv, argv + argc);
    auto folder = instance_folder(description.identifier);
    auto claim = folder ? claim_or_hand_over(*folder, mine) : std::unexpected(folder.error());
    if (!claim) {
      // Better two instances than none: go on without the guard.
      std::fprintf(stderr, "tovren-launcher: single-instance guard unavailable: %s\n", claim.error().c_str());
    } else if (std::holds_alternative<HandOverOutcome>(*claim)) {
      // The running instance has taken over this start, so it ends with success before any toolkit
      // object is made.
      return 0;
    } else {
      primary = std::move(std::get<std::unique_ptr<PrimaryInstance>>(*claim));
    }
  }

  if (!has_display()) return std::unexpected("no display to open the window on (DISPLAY is not set)");
  g_previous_handler = qInstallMessageHandler(message_handler);

  // QApplication keeps a reference to argc, not a copy, so the variable has to outlive it.
  static int qt_argc;
  qt_argc = argc;
  QApplication qt_app(qt_argc, argv);
  QApplication::setApplicationName(QString::fromStdString(description.product_name));
  QApplication::setApplicationVersion(QString::fromStdString(description.version));
  QApplication::setQuitOnLastWindowClosed(true);

  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_pipe) == 0) {
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by these signals are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
  }
  auto* signal_notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, &qt_app);

  // Declared after qt_app and therefore destroyed before it, as its Qt objects need a living
  // application.
  ApplicationQt app(std::move(description), *this, with_notifications);
  // Termination signals quit the loop like any other exit request, so the page's storage is
  // written out on the way.
  QObject::connect(signal_notifier, &QSocketNotifier::activated, &app, [&app] {
    // Takes up to 16 waiting bytes at once, so three quick signals can lead to a single exit
    // request. Unread bytes would make the notifier fire again.
    char drained[16];
    (void)!::read(g_signal_pipe[0], drained, sizeof drained);
    app.handle()->request_exit(0);
  });

  if (primary) {
    AppHandlePtr handle = app.handle();
    // The callback holds the shared handle rather than the application, and the plug-in's function
    // runs from the main thread's event queue whichever thread the hand-over arrives on.
    primary->serve([handle, on_second_instance](HandOver hand_over) {
      handle->run_on_main_thread([handle, on_second_instance, hand_over = std::move(hand_over)]() mutable {
        if (on_second_instance) on_second_instance(handle, std::move(hand_over.argv), std::move(hand_over.cwd));
      });
    });
  }

  app.open_main_window();
  // The zero timer delays the setup step until exec() is running. Called earlier,
  // QCoreApplication::exit(101) would have no loop to end and a failed setup would go unnoticed.
  QTimer::singleShot(0, &app, [this, &app] {
    if (!m_setup) return;
    if (auto done = m_setup(app); !done) {
      std::fprintf(stderr, "tovren-launcher: setup failed: %s\n", done.error().c_str());
      QCoreApplication::exit(101);
    }
  });

  const int code = QApplication::exec();
  // The guard goes before the application, since its callback posts work there. The shutdown then
  // runs while qt_app still exists.
  primary.reset();
  app.shut_down();
  return code;
}

}  // namespace tovren::desktop
