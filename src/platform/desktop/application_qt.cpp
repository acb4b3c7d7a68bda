/*
 * Assembles the running application and takes it down again. The constructor links the page
 * channel, the engine profile, the scheme handler and the bridge script; open_main_window() then
 * creates the window and loads the page on that profile. Window events go to the builder's
 * handler, while scripts from the channel run in the current page. The builder is held by
 * reference and must outlive this object.
 */
#include "platform/desktop/application_qt.hpp"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <set>

#include "platform/desktop/app_origin.hpp"
#include "platform/desktop/bridge_script.hpp"
#include "platform/desktop/engine_setup_qt.hpp"

namespace tovren::desktop {

ApplicationQt::ApplicationQt(AppDescription description, const AppBuilder& builder, bool with_notifications)
    : m_description(std::move(description)), m_builder(builder) {
  // The handle comes first because the window handle and the channel are both built with it.
  m_handle = std::make_shared<AppHandleQt>(this);
  m_window_handle = std::make_shared<WindowQt>(this, m_handle.get());
  if (with_notifications) {
    // Worker threads may hold the last reference; the object itself belongs to this thread.
    m_notifier = std::shared_ptr<DbusNotifier>(new DbusNotifier(), [](DbusNotifier* n) { n->deleteLater(); });
  }
  m_channel = std::make_unique<PageChannel>(
      m_handle, builder.command_handler(),
      [this](std::string script) {
        // Scripts that arrive before the window opens or after it is gone are dropped.
        if (m_window) m_window->page()->runJavaScript(QString::fromStdString(script));
      },
      m_description.page_version);

  m_profile = create_engine_profile();

  m_frame_guard = new FrameGuard(m_profile);
  m_profile->setUrlRequestInterceptor(m_frame_guard);
  m_scheme_handler = new AppSchemeHandler(*m_description.page_files, *m_channel, m_profile);
  m_profile->installUrlSchemeHandler(QByteArray(app_scheme.data()), m_scheme_handler);

  QWebEngineScript bridge;
  bridge.setName(QStringLiteral("tovren-bridge"));
  bridge.setSourceCode(QString::fromUtf8(bridge_script.data(), static_cast<qsizetype>(bridge_script.size())));
  bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // The main world is the one the page's own scripts run in, so they can see the object the bridge
  // defines.
  bridge.setWorldId(QWebEngineScript::MainWorld);
  bridge.setRunsOnSubFrames(false);
  m_profile->scripts()->insert(bridge);
}

ApplicationQt::~ApplicationQt() { shut_down(); }

void ApplicationQt::shut_down() {
  // Posting stops first, then the window goes before the profile its page uses. Cleared pointers
  // make the second call, from the destructor, harmless.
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
  const Image& icon = m_description.default_window_icon;
  if (icon.rgba.empty()) return std::nullopt;
  return icon;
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
  // Four bytes per pixel: a 32 by 32 icon needs exactly 4096. The separate empty check catches a 0
  // by 0 image, whose size would match.
  if (settings.icon.rgba.size() != static_cast<std::size_t>(settings.icon.width) * settings.icon.height * 4 ||
      settings.icon.rgba.empty()) {
    return std::unexpected("the tray icon needs an RGBA image");
  }
  delete m_tray;
  m_tray = new TrayQt(std::move(settings), m_handle, this);
  return {};
}

void ApplicationQt::open_main_window() {
  const auto& settings = m_description.window;
  m_window = new MainWindowQt([this](WindowEvent& event) {
    if (const auto& handler = m_builder.window_event_handler()) handler(m_handle, *m_window_handle, event);
  });
  // Qt deletes the window when it is closed, so the destroyed hook below must clear the raw
  // pointer, or shut_down() would delete it again.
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
    // QImage only wraps the icon's bytes, at width * 4 per row (128 for a width of 32), so the
    // icon must stay alive until the pixmap has been made.
    const QImage image(icon->rgba.data(), icon->width, icon->height, icon->width * 4, QImage::Format_RGBA8888);
    m_window->setWindowIcon(QIcon(QPixmap::fromImage(image)));
  }
  // Until this is set, get_window("main") answers null.
  m_window_alive = true;
  m_window->setUrl(home);
  m_window->show();
}

}  // namespace tovren::desktop
