// The reference of bench/desktop_startup.mts: a bare Qt WebEngine window with the launcher's
// engine settings (flags, profile, scheme) showing a trivial page that makes one native call
// when it loads, so that start-up and memory can be compared with the launcher's.
#include <QApplication>
#include <QBuffer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <cstdio>

#include "platform/desktop/app_origin.hpp"
#include "platform/desktop/engine_setup_qt.hpp"
#include "platform/desktop/page_channel.hpp"
#include "platform/desktop/scheme_handler_qt.hpp"

namespace {

// The request is asynchronous and its reply is ignored, so the page draws without waiting for the
// call. It uses the page's own scheme, which brings it to the handler below and keeps it off the
// network.
constexpr char kPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head>"
    "<body style=\"background:#0b1020;color:#e2e8f0;font-family:sans-serif\"><p>A bare window.</p><script>"
    "var x = new XMLHttpRequest(); x.open('POST', 'tovren://localhost/__tovren_ipc__/invoke'); x.send();"
    "</script></body></html>";

class BareSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  // Only the path decides the answer; host and method are not looked at. The page's address and
  // the call its script makes both arrive here.
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QString path = job->requestUrl().path();
    // The engine reads the buffer after this method has returned, so it cannot live on the stack.
    // As a child of the job it is freed with it, on the failing branch too.
    auto* buffer = new QBuffer(job);
    if (path == QLatin1String("/index.html")) {
      buffer->setData(kPage);
      job->reply("text/html; charset=utf-8", buffer);
    } else if (path.startsWith(QLatin1String(tovren::desktop::bridge_path_prefix.data()))) {
      buffer->setData(R"({"ok":true,"result":null})");
      job->reply("application/json", buffer);
    } else {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (auto prepared = tovren::desktop::prepare_engine_environment(); !prepared) {
    std::fprintf(stderr, "bare-window: %s\n", prepared.error().c_str());
    return 2;
  }
  // Qt WebEngine takes custom schemes only before the application object exists, so this must stay
  // above QApplication.
  tovren::desktop::register_app_scheme();
  QApplication app(argc, argv);
  QWebEngineProfile* profile = tovren::desktop::create_engine_profile();
  // Installing a handler does not pass ownership; the profile as parent frees it.
  profile->installUrlSchemeHandler(QByteArray(tovren::desktop::app_scheme.data()), new BareSchemeHandler(profile));
  auto* view = new QWebEngineView;
  view->setPage(new QWebEnginePage(profile, view));
  view->setWindowTitle(QStringLiteral("Bare Qt WebEngine window"));
  view->resize(1280, 800);
  view->setUrl(QUrl(QStringLiteral("tovren://localhost/index.html")));
  view->show();
  const int code = QApplication::exec();
  // The page is a child of the view and goes with it. A profile must outlive its pages, so it is
  // deleted second.
  delete view;
  delete profile;
  return code;
}
