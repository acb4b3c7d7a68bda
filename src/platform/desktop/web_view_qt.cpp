#include "platform/desktop/web_view_qt.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QTimer>
#include <QWebEngineUrlRequestInfo>

#include "platform/desktop/app_origin.hpp"
#include "platform/desktop/navigation_policy.hpp"
#include "platform/desktop/page_dialog_qt.hpp"
#include "platform/idle_memory.hpp"

namespace tovren::desktop {
namespace {

bool is_own_origin(const QUrl& url) {
  return url.scheme() == QLatin1String(app_scheme.data()) &&
         url.host() == QLatin1String(app_host.data());
}

QUrl without_fragment(const QUrl& url) { return url.adjusted(QUrl::RemoveFragment); }

// In the tray the page goes on working (presence, notifications, voice), so it is not left
// frozen: freezing makes the engine purge what the page can do without, and the page resumes at
// once. The engine recommends staying active while that is not safe (DevTools attached, say).
void give_back_memory(QWebEnginePage* page) {
  platform::return_free_heap();
  if (!page || page->recommendedState() == QWebEnginePage::LifecycleState::Active) return;
  page->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
  QTimer::singleShot(0, page, [page = QPointer<QWebEnginePage>(page)] {
    if (page && page->lifecycleState() == QWebEnginePage::LifecycleState::Frozen) {
      page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    }
  });
}

}  // namespace

void open_externally(const QUrl& url) {
  if (url.scheme() == "https" || url.scheme() == "http") QDesktopServices::openUrl(url);
}

LauncherPage::LauncherPage(QWebEngineProfile* profile, QObject* parent, QUrl home,
                           std::function<void()> on_new_document)
    : QWebEnginePage(profile, parent), m_home(std::move(home)), m_on_new_document(std::move(on_new_document)) {
  connect(this, &QWebEnginePage::featurePermissionRequested, this, &LauncherPage::answer_permission);
  connect(this, &QWebEnginePage::urlChanged, this, &LauncherPage::return_home_if_gone);
  connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    if (ok && is_own_origin(this->url())) m_returns = 0;
  });
}

void LauncherPage::return_home_if_gone(const QUrl& url) {
  constexpr int max_returns = 3;
  if (!left_our_origin(url.scheme().toStdString(), url.host().toStdString()) || m_returns >= max_returns) return;
  ++m_returns;
  // Not from inside the engine's own notification.
  QTimer::singleShot(0, this, [this] { setUrl(m_home); });
}

bool LauncherPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
  const auto decision = decide_navigation(url.scheme().toStdString(), url.host().toStdString(),
                                          is_main_frame ? FrameKind::main : FrameKind::sub);
  if (decision == NavigationDecision::open_externally) open_externally(url);
  if (decision != NavigationDecision::allow) return false;
  // A jump to a fragment of the same document keeps the page (and its bridge state).
  const bool same_document = without_fragment(url) == without_fragment(this->url()) && url.hasFragment() &&
                             type != NavigationTypeReload;
  if (is_main_frame && !same_document && m_on_new_document) m_on_new_document();
  return true;
}

// Owned by this page, so one the page never navigates goes away with it.
QWebEnginePage* LauncherPage::createWindow(WebWindowType) { return new ExternalLinkPage(profile(), this); }

QWidget* LauncherPage::dialog_parent() const { return QWebEngineView::forPage(this); }

// The launcher's name as its window shows it.
QString LauncherPage::dialog_title() const {
  const QWidget* view = dialog_parent();
  const QString title = view ? view->window()->windowTitle() : QString();
  return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

void LauncherPage::javaScriptAlert(const QUrl&, const QString& message) {
  run_page_dialog(dialog_parent(), PageDialogKind::alert, dialog_title(), message);
}

bool LauncherPage::javaScriptConfirm(const QUrl&, const QString& message) {
  return run_page_dialog(dialog_parent(), PageDialogKind::confirm, dialog_title(), message).has_value();
}

bool LauncherPage::javaScriptPrompt(const QUrl&, const QString& message, const QString& default_value, QString* result) {
  auto answer = run_page_dialog(dialog_parent(), PageDialogKind::prompt, dialog_title(), message, default_value);
  if (!answer) return false;
  *result = *answer;
  return true;
}

void LauncherPage::answer_permission(const QUrl& origin, Feature feature) {
  // Voice chat needs the microphone; nothing else is granted, and every request is answered
  // (an unanswered one leaves getUserMedia waiting forever).
  const bool grant = feature == MediaAudioCapture && is_own_origin(origin);
  setFeaturePermission(origin, feature, grant ? PermissionGrantedByUser : PermissionDeniedByUser);
}

ExternalLinkPage::ExternalLinkPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool ExternalLinkPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  open_externally(url);
  deleteLater();
  return false;
}

void FrameGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame && is_own_origin(info.requestUrl())) {
    info.block(true);
  }
}

MainWindowQt::MainWindowQt(EventSink sink) : m_sink(std::move(sink)) {}

void MainWindowQt::closeEvent(QCloseEvent* event) {
  WindowEvent window_event(WindowEventKind::close_requested);
  m_sink(window_event);
  if (window_event.close_prevented()) {
    event->ignore();
  } else {
    event->accept();
  }
}

void MainWindowQt::hideEvent(QHideEvent* event) {
  QWebEngineView::hideEvent(event);
  give_back_memory(page());
}

void MainWindowQt::showEvent(QShowEvent* event) {
  if (page() && page()->lifecycleState() != QWebEnginePage::LifecycleState::Active) {
    page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
  }
  QWebEngineView::showEvent(event);
}

void MainWindowQt::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    WindowEvent window_event(isActiveWindow() ? WindowEventKind::focused : WindowEventKind::unfocused);
    m_sink(window_event);
  }
  QWebEngineView::changeEvent(event);
}

}  // namespace tovren::desktop
