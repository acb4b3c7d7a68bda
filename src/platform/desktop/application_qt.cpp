#include "platform/desktop/application_qt.hpp"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/desktop/bridge_script.hpp"
#include "platform/desktop/engine_setup_qt.hpp"
#include "platform/desktop/single_instance.hpp"

namespace tovren::desktop {
namespace {

constexpr auto kMainThreadWait = std::chrono::seconds(5);

int g_signal_pipe[2] = {-1, -1};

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

bool has_display() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

template <typename Result, typename Fn>
Result on_main_thread(QObject* context, Fn fn, Result on_timeout) {
  if (QThread::currentThread() == context->thread()) return fn();
  auto promise = std::make_shared<std::promise<Result>>();
  auto future = promise->get_future();
  QMetaObject::invokeMethod(context, [promise, fn]() mutable { promise->set_value(fn()); }, Qt::QueuedConnection);
  if (future.wait_for(kMainThreadWait) != std::future_status::ready) return on_timeout;
  return future.get();
}

}  // namespace

// ---- handle -------------------------------------------------------------------------------

bool AppHandleQt::post(std::function<void()> work) {
  std::shared_lock lock(m_alive_mutex);
  if (!m_alive) return false;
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

// ---- window -------------------------------------------------------------------------------

template <typename Op>
std::expected<void, std::string> WindowQt::act(Op op) {
  using Result = std::expected<void, std::string>;
  return on_main_thread<Result>(
      m_app,
      [app = m_app, op]() -> Result {
        MainWindowQt* window = app->main_window();
        if (!window) return std::unexpected("the window main is gone");
        op(*window);
        return {};
      },
      std::unexpected("the window main did not answer"));
}

std::expected<void, std::string> WindowQt::show() {
  return act([](MainWindowQt& w) { w.show(); });
}

std::expected<void, std::string> WindowQt::unminimize() {
  return act([](MainWindowQt& w) {
    if (w.windowState() & Qt::WindowMinimized) w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
  });
}

std::expected<void, std::string> WindowQt::set_focus() {
  return act([](MainWindowQt& w) {
    w.raise();
    w.activateWindow();
  });
}

std::expected<void, std::string> WindowQt::hide() {
  return act([](MainWindowQt& w) { w.hide(); });
}

std::expected<bool, std::string> WindowQt::is_visible() {
  using Result = std::expected<bool, std::string>;
  return on_main_thread<Result>(
      m_app,
      [app = m_app]() -> Result {
        MainWindowQt* window = app->main_window();
        if (!window) return std::unexpected("the window main is gone");
        return window->isVisible();
      },
      std::unexpected("the window main did not answer"));
}

void WindowQt::emit(std::string_view event, std::string payload_json) { m_handle->emit(event, std::move(payload_json)); }

// ---- application --------------------------------------------------------------------------

ApplicationQt::ApplicationQt(context::AppContext context, const AppBuilder& builder, bool with_notifications)
    : m_context(std::move(context)), m_builder(builder) {
  m_handle = std::make_shared<AppHandleQt>(this);
  m_window_handle = std::make_shared<WindowQt>(this, m_handle.get());
  if (with_notifications) {
    // Worker threads may hold the last reference; the object itself belongs to this thread.
    m_notifier = std::shared_ptr<DbusNotifier>(new DbusNotifier(), [](DbusNotifier* n) { n->deleteLater(); });
  }
  m_channel = std::make_unique<PageChannel>(
      m_handle, builder.command_handler(),
      [this](std::string script) {
        if (m_window) m_window->page()->runJavaScript(QString::fromStdString(script));
      },
      m_context.package.version);

  m_profile = create_engine_profile();

  m_frame_guard = new FrameGuard(m_profile);
  m_profile->setUrlRequestInterceptor(m_frame_guard);
  m_scheme_handler = new AppSchemeHandler(*m_context.assets, *m_channel, m_profile);
  m_profile->installUrlSchemeHandler(QByteArray(context::app_scheme.data()), m_scheme_handler);

  QWebEngineScript bridge;
  bridge.setName(QStringLiteral("tovren-bridge"));
  bridge.setSourceCode(QString::fromUtf8(bridge_script.data(), static_cast<qsizetype>(bridge_script.size())));
  bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
  bridge.setWorldId(QWebEngineScript::MainWorld);
  bridge.setRunsOnSubFrames(false);
  m_profile->scripts()->insert(bridge);
}

ApplicationQt::~ApplicationQt() { shut_down(); }

void ApplicationQt::shut_down() {
  m_handle->shut_down();
  if (m_window) {
    delete m_window;
    m_window = nullptr;
  }
  delete m_tray;
  m_tray = nullptr;
  delete m_profile;
  m_profile = nullptr;
}

std::optional<Image> ApplicationQt::default_window_icon() const {
  const context::IconImage& icon = m_context.default_window_icon;
  if (icon.rgba.empty()) return std::nullopt;
  return Image{icon.width, icon.height, icon.rgba};
}

std::expected<MenuItem, std::string> ApplicationQt::create_menu_item(std::string id, std::string text, bool enabled,
                                                                     std::optional<std::string> accelerator) {
  if (id.empty()) return std::unexpected("a menu item needs an id");
  return MenuItem{std::move(id), std::move(text), enabled, std::move(accelerator)};
}

std::expected<Menu, std::string> ApplicationQt::create_menu(std::vector<MenuItem> items) {
  std::set<std::string> ids;
  for (const auto& item : items) {
    if (!ids.insert(item.id).second) return std::unexpected("the menu item id " + item.id + " is used twice");
  }
  return Menu{std::move(items)};
}

std::expected<void, std::string> ApplicationQt::add_tray_icon(TrayIconSettings settings) {
  if (settings.icon.rgba.size() != static_cast<std::size_t>(settings.icon.width) * settings.icon.height * 4 ||
      settings.icon.rgba.empty()) {
    return std::unexpected("the tray icon needs an RGBA image");
  }
  delete m_tray;
  m_tray = new TrayQt(std::move(settings), m_handle, this);
  return {};
}

void ApplicationQt::open_main_window() {
  const auto& settings = m_context.config.window;
  m_window = new MainWindowQt([this](WindowEvent& event) {
    if (const auto& handler = m_builder.window_event_handler()) handler(m_handle, *m_window_handle, event);
  });
  m_window->setAttribute(Qt::WA_DeleteOnClose);
  connect(m_window, &QObject::destroyed, this, [this] {
    m_window_alive = false;
    m_window = nullptr;
  });
  const QUrl home(QStringLiteral("tovren://localhost/") + QString::fromStdString(settings.page));
  auto* page = new LauncherPage(m_profile, m_window, home, [this] { m_channel->page_load_started(); });
  m_window->setPage(page);
  m_window->setWindowTitle(QString::fromStdString(settings.title));
  m_window->resize(settings.size.width, settings.size.height);
  m_window->setMinimumSize(settings.min_size.width, settings.min_size.height);
  if (auto icon = default_window_icon()) {
    const QImage image(icon->rgba.data(), icon->width, icon->height, icon->width * 4, QImage::Format_RGBA8888);
    m_window->setWindowIcon(QIcon(QPixmap::fromImage(image)));
  }
  m_window_alive = true;
  m_window->setUrl(home);
  m_window->show();
}

// ---- build and run ------------------------------------------------------------------------

std::expected<int, std::string> AppBuilder::build_and_run(context::AppContext context, int argc, char** argv) {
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
    auto folder = instance_folder(context.config.identifier);
    auto claim = folder ? claim_or_hand_over(*folder, mine) : std::unexpected(folder.error());
    if (!claim) {
      // Better two instances than none: go on without the guard.
      std::fprintf(stderr, "tovren-launcher: single-instance guard unavailable: %s\n", claim.error().c_str());
    } else if (std::holds_alternative<HandOverOutcome>(*claim)) {
      return 0;
    } else {
      primary = std::move(std::get<std::unique_ptr<PrimaryInstance>>(*claim));
    }
  }

  if (!has_display()) return std::unexpected("no display to open the window on (DISPLAY is not set)");
  g_previous_handler = qInstallMessageHandler(message_handler);

  static int qt_argc;
  qt_argc = argc;
  QApplication qt_app(qt_argc, argv);
  QApplication::setApplicationName(QString::fromStdString(context.config.product_name));
  QApplication::setApplicationVersion(QString::fromStdString(context.config.version));
  QApplication::setQuitOnLastWindowClosed(true);

  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_pipe) == 0) {
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
  }
  auto* signal_notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, &qt_app);

  ApplicationQt app(std::move(context), *this, with_notifications);
  // Termination signals quit the loop like any other exit request, so the page's storage is
  // written out on the way.
  QObject::connect(signal_notifier, &QSocketNotifier::activated, &app, [&app] {
    char drained[16];
    (void)!::read(g_signal_pipe[0], drained, sizeof drained);
    app.handle()->request_exit(0);
  });

  if (primary) {
    AppHandlePtr handle = app.handle();
    primary->serve([handle, on_second_instance](HandOver hand_over) {
      handle->run_on_main_thread([handle, on_second_instance, hand_over = std::move(hand_over)]() mutable {
        if (on_second_instance) on_second_instance(handle, std::move(hand_over.argv), std::move(hand_over.cwd));
      });
    });
  }

  app.open_main_window();
  QTimer::singleShot(0, &app, [this, &app] {
    if (!m_setup) return;
    if (auto done = m_setup(app); !done) {
      std::fprintf(stderr, "tovren-launcher: setup failed: %s\n", done.error().c_str());
      QCoreApplication::exit(101);
    }
  });

  const int code = QApplication::exec();
  primary.reset();
  app.shut_down();
  return code;
}

}  // namespace tovren::desktop
