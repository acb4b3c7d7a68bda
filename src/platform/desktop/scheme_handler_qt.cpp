#include "platform/desktop/scheme_handler_qt.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QWebEngineUrlScheme>

#include "platform/desktop/app_origin.hpp"
#include "platform/idle_memory.hpp"

namespace tovren::desktop {
namespace {

QByteArray header(const QMap<QByteArray, QByteArray>& headers, std::string_view name) {
  const QByteArray wanted = QByteArray(name.data(), static_cast<qsizetype>(name.size())).toLower();
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    if (it.key().toLower() == wanted) return it.value();
  }
  return {};
}

bool from_own_origin(const QUrl& initiator) {
  return initiator.scheme() == QLatin1String(app_scheme.data()) &&
         initiator.host() == QLatin1String(app_host.data());
}

}  // namespace

void register_app_scheme() {
  QWebEngineUrlScheme scheme(QByteArray(app_scheme.data()));
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

AppSchemeHandler::AppSchemeHandler(const PageFiles& files, PageChannel& channel, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_files(files), m_channel(channel) {
  // Each file is asked for about once, most of them at start: once the page has had what it
  // asked for, the stored files need not stay resident, nor the heap the copies took.
  m_release_stored.setSingleShot(true);
  m_release_stored.setInterval(release_stored_after);
  connect(&m_release_stored, &QTimer::timeout, this, [this] {
    m_files.release_stored();
    platform::return_free_heap();
  });
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != QLatin1String(app_host.data())) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  const QString path = url.path(QUrl::FullyDecoded);
  if (path.startsWith(QLatin1String(bridge_path_prefix.data()))) {
    serve_bridge(job, path);
  } else {
    serve_asset(job, path);
  }
}

void AppSchemeHandler::serve_asset(QWebEngineUrlRequestJob* job, const QString& path) {
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const QByteArray key = path.toUtf8();
  const std::optional<PageFile> file =
      m_files.find(std::string_view(key.constData(), static_cast<std::size_t>(key.size())));
  if (!file) {
    // Qt cannot send a status from a scheme handler: a missing file fails the request.
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  QByteArray bytes(static_cast<qsizetype>(file->size), Qt::Uninitialized);
  const bool decoded = m_files.read_into(*file, {reinterpret_cast<std::uint8_t*>(bytes.data()), file->size}).has_value();
  m_release_stored.start();
  if (!decoded) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(bytes);
  job->reply(QByteArray(file->content_type.data(), static_cast<qsizetype>(file->content_type.size())), buffer);
}

void AppSchemeHandler::serve_bridge(QWebEngineUrlRequestJob* job, const QString& path) {
  if (job->requestMethod() != "POST" || !from_own_origin(job->initiator())) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const auto headers = job->requestHeaders();
  BridgeRequest request{path.mid(static_cast<qsizetype>(bridge_path_prefix.size())).toStdString(),
                        header(headers, bridge_token_header).toStdString(),
                        header(headers, bridge_payload_header).toStdString()};
  QPointer<QWebEngineUrlRequestJob> target(job);
  // Replies may come from any thread; they are carried back here. A request belongs to the
  // document that made it: a reload cancels it, and its late reply then finds no job.
  Responder responder([target](Reply reply) {
    QMetaObject::invokeMethod(
        qApp,
        [target, body = reply_envelope(reply)] {
          if (!target) return;
          auto* buffer = new QBuffer(target.data());
          buffer->setData(body.data(), static_cast<qsizetype>(body.size()));
          target->reply("application/json", buffer);
        },
        Qt::QueuedConnection);
  });
  m_channel.handle(request, std::move(responder));
}

}  // namespace tovren::desktop
