#include "platform/desktop/engine_setup_qt.hpp"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWebEngineSettings>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

#include "platform/desktop/chromium_settings.hpp"

namespace tovren::desktop {
namespace {

std::filesystem::path storage_folder() {
  if (auto folder = webview_storage_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))) return *folder;
  const passwd* entry = ::getpwuid(::getuid());
  return webview_storage_folder(nullptr, entry ? entry->pw_dir : "/tmp").value_or("/tmp/TovrenGames/webview");
}

}  // namespace

std::expected<void, std::string> prepare_engine_environment() {
  auto engine = engine_environment(::geteuid(), qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").toStdString(),
                                   std::getenv("TOVREN_DEVTOOLS_PORT"));
  if (!engine) return std::unexpected(engine.error());
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray::fromStdString(engine->chromium_flags));
  if (engine->disable_sandbox) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (engine->remote_debugging) qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QByteArray::fromStdString(*engine->remote_debugging));
  // Chromium composites in software (no GPU process), so Qt Quick needs no OpenGL either:
  // skipping the GL set-up saves a quarter of a second at start. A user's own choice stays.
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  // The engine prints its whole configuration at every start otherwise.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  return {};
}

QWebEngineProfile* create_engine_profile() {
  const auto folder = storage_folder();
  QWebEngineProfile* profile = nullptr;
  {
    // Qt WebEngine 6.4 sets a named profile up in the standard application data folder
    // (<data home>/<application name>/QtWebEngine/<name>) and writes its first preferences
    // there before a storage path can be given. Named after our own folder meanwhile, the
    // engine keeps all its files below it. The engine itself starts first, with the default
    // profile (kept in memory only), so that it knows the application by its own name.
    (void)QWebEngineProfile::defaultProfile();
    const QString application = QCoreApplication::applicationName();
    const QString organization = QCoreApplication::organizationName();
    QCoreApplication::setOrganizationName(QString::fromStdString(folder.parent_path().filename().string()));
    QCoreApplication::setApplicationName(QString::fromStdString(folder.filename().string()));
    profile = new QWebEngineProfile(QStringLiteral("tovren"));
    profile->setPersistentStoragePath(QString::fromStdString(folder.string()));
    profile->setCachePath(QString::fromStdString((folder / "cache").string()));
    QCoreApplication::setApplicationName(application);
    QCoreApplication::setOrganizationName(organization);
  }
  profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
  profile->setHttpCacheMaximumSize(32 * 1024 * 1024);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  profile->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  profile->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  profile->settings()->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
  return profile;
}

}  // namespace tovren::desktop
