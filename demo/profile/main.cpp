// Points the demo's launcher at a web API, for `make run`'s demo: writes the address as the
// `apiUrl` of settings.json in the launcher's data folder (found from the environment, as the
// launcher finds it, and written by the launcher's own settings store), which the settings
// dialog shows and tests, and as the page's override of the web API address in the web-view
// profile's local storage, which the page talks to. For the second it runs the launcher's web
// engine on the same profile folder and the same origin (tovren://localhost), without a window.
//   tovren-demo-profile <profile folder> <web API base address>
//   tovren-demo-profile --settings-only <web API base address>

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "settings/store.hpp"

namespace {

constexpr const char* kOverrideKey = "tovren_launcher_api_url";

class BlankPage : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    auto* body = new QBuffer(job);
    body->setData("<!doctype html><title>profile</title>");
    job->reply("text/html", body);
  }
};

int fail(const QString& why) {
  std::fprintf(stderr, "tovren-demo-profile: %s\n", qPrintable(why));
  return 1;
}

// Keeps every other setting, and the file as it is when it already names the address.
int point_settings(const std::string& base) {
  const tovren::settings::Store store(tovren::platform::UserEnvironment::current());
  tovren::settings::LauncherSettings settings = store.load_settings();
  if (settings.api_url == base) return 0;
  settings.api_url = base;
  auto saved = store.save_settings(settings);
  return saved ? 0 : fail(QStringLiteral("settings.json was not written: %1").arg(QString::fromStdString(saved.error())));
}

// The hub's kvsc layout works on the saved workspace folder (and a Perforce root saved later
// would name the same place); every other choice the user made in the hub is kept.
int point_workspace(const std::string& app_id, const std::string& folder) {
  const tovren::settings::Store store(tovren::platform::UserEnvironment::current());
  tovren::settings::AppStates states = store.load_app_states();
  tovren::settings::AppLocalState state = states.contains(app_id) ? states.at(app_id) : tovren::settings::AppLocalState{};
  state.app_id = app_id;
  if (state.kvsc_workspace_path == folder && state.local_path_override == folder) return 0;
  state.kvsc_workspace_path = folder;
  state.local_path_override = folder;
  auto saved = store.save_app_state(app_id, state);
  return saved ? 0 : fail(QStringLiteral("apps_state.json was not written: %1").arg(QString::fromStdString(saved.error())));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--workspace") return point_workspace(argv[2], argv[3]);
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: tovren-demo-profile <profile folder> <web API base address>\n"
                 "       tovren-demo-profile --settings-only <web API base address>\n"
                 "       tovren-demo-profile --workspace <app id> <workspace folder>\n");
    return 2;
  }
  if (const int status = point_settings(argv[2]); status != 0) return status;
  if (std::string_view(argv[1]) == "--settings-only") return 0;
  const std::filesystem::path folder = argv[1];
  const QString base = QString::fromUtf8(argv[2]);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Chromium refuses to run as root with its sandbox, as in the launcher.
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --renderer-process-limit=1");

  // The launcher's scheme, registered the same way, so that the origin is the same.
  QWebEngineUrlScheme scheme("tovren");
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);

  QApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  // As in the launcher: the engine's first files go below the profile folder, nowhere else.
  QCoreApplication::setOrganizationName(QString::fromStdString(folder.parent_path().filename().string()));
  QCoreApplication::setApplicationName(QString::fromStdString(folder.filename().string()));
  auto* profile = new QWebEngineProfile(QStringLiteral("tovren"));
  profile->setPersistentStoragePath(QString::fromStdString(folder.string()));
  profile->setCachePath(QString::fromStdString((folder / "cache").string()));
  profile->installUrlSchemeHandler("tovren", new BlankPage(profile));

  auto* page = new QWebEnginePage(profile);
  int status = 1;
  QObject::connect(page, &QWebEnginePage::loadFinished, page, [&](bool loaded) {
    if (!loaded) {
      status = fail(QStringLiteral("the profile's page did not load"));
      app.quit();
      return;
    }
    // The key and the address as a JSON array literal, so that any text arrives as it is.
    const QString entry = QString::fromUtf8(
        QJsonDocument(QJsonArray{QString::fromUtf8(kOverrideKey), base}).toJson(QJsonDocument::Compact));
    const QString script =
        QStringLiteral("(([key, value]) => { localStorage.setItem(key, value); return localStorage.getItem(key); })(%1)")
            .arg(entry);
    page->runJavaScript(script, [&](const QVariant& stored) {
      status = stored.toString() == base ? 0 : fail(QStringLiteral("local storage kept \"%1\"").arg(stored.toString()));
      app.quit();
    });
  });
  page->setUrl(QUrl(QStringLiteral("tovren://localhost/profile.html")));
  app.exec();
  // The page goes before its profile, and the profile before the application: that orderly end
  // is what commits local storage to disk.
  delete page;
  delete profile;
  return status;
}
