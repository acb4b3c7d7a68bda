#pragma once
// The window `main`: a web view on our own page, with the navigation, new-window and
// permission rules of the page, close requests handed to the window-event handler, and memory
// given back when it is hidden.

#include <QCloseEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <functional>

#include "platform/desktop/window_event.hpp"

namespace tovren::desktop {

class LauncherPage : public QWebEnginePage {
  Q_OBJECT
 public:
  // `home` is loaded again whenever the main frame ends up anywhere else.
  LauncherPage(QWebEngineProfile* profile, QObject* parent, QUrl home, std::function<void()> on_new_document);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  // The page's alert, confirm and prompt open the launcher's own boxes (page_dialog_qt.hpp).
  void javaScriptAlert(const QUrl& origin, const QString& message) override;
  bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
  bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& default_value, QString* result) override;

 private:
  QWidget* dialog_parent() const;
  QString dialog_title() const;
  void answer_permission(const QUrl& origin, Feature feature);
  void return_home_if_gone(const QUrl& url);

  QUrl m_home;
  std::function<void()> m_on_new_document;
  // Returns since our page last finished loading; a page that cannot load is not retried forever.
  int m_returns = 0;
};

// Stands in for a window the page asked to open: its first navigation goes to the system
// browser, then it goes away.
class ExternalLinkPage : public QWebEnginePage {
  Q_OBJECT
 public:
  ExternalLinkPage(QWebEngineProfile* profile, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
};

// No frame of our own origin other than the top one may exist, so only that frame can reach
// the bridge.
class FrameGuard : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

class MainWindowQt : public QWebEngineView {
  Q_OBJECT
 public:
  using EventSink = std::function<void(WindowEvent&)>;
  explicit MainWindowQt(EventSink sink);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Hidden to the tray, the engine gives back the memory it can.
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  EventSink m_sink;
};

// Opens http and https addresses in the system browser; anything else is refused.
void open_externally(const QUrl& url);

}  // namespace tovren::desktop
