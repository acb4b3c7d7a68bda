#pragma once
// Serves the `tovren` scheme: the page's files from the embedded asset table, and the bridge's
// requests, which only our own page may make.

#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include "context/embedded_assets.hpp"
#include "platform/desktop/page_channel.hpp"

namespace tovren::desktop {

// Must run before the application object exists.
void register_app_scheme();

class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  AppSchemeHandler(const context::EmbeddedAssetTable& assets, PageChannel& channel, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  void serve_asset(QWebEngineUrlRequestJob* job, const QString& path);
  void serve_bridge(QWebEngineUrlRequestJob* job, const QString& path);

  const context::EmbeddedAssetTable& m_assets;
  PageChannel& m_channel;
};

}  // namespace tovren::desktop
