#pragma once
// Serves the `tovren` scheme: the page's files, and the bridge's
// requests, which only our own page may make.

#include <QTimer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include "platform/desktop/page_channel.hpp"
#include "platform/desktop/page_files.hpp"

namespace tovren::desktop {

// Must run before the application object exists.
void register_app_scheme();

class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  // How long after the last file served the stored files' pages and the free heap are given back.
  static constexpr std::chrono::milliseconds release_stored_after{2000};

  AppSchemeHandler(const PageFiles& files, PageChannel& channel, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  void serve_asset(QWebEngineUrlRequestJob* job, const QString& path);
  void serve_bridge(QWebEngineUrlRequestJob* job, const QString& path);

  const PageFiles& m_files;
  PageChannel& m_channel;
  QTimer m_release_stored;
};

}  // namespace tovren::desktop
