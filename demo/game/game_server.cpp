/*
 * Sends JSON requests to a server on this machine and turns each reply into either an object or a
 * text that says what went wrong. The public calls differ only in method, path and body; send does
 * the work and returns at once, and the callback runs later from the Qt event loop. clear_session
 * is the exception: it runs a loop of its own to wait for the answer.
 */
#include "game_server.hpp"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

namespace demo {

GameServer::GameServer(quint16 port, QString game_key, QObject* parent) : QObject(parent), m_port(port) {
  // Without a key m_authorization stays empty, and send then leaves the header out.
  if (!game_key.isEmpty()) m_authorization = "Bearer " + game_key.toUtf8();
  // The game server is on this machine: no proxy from the environment may come between.
  m_network.setProxy(QNetworkProxy::NoProxy);
}

void GameServer::fetch_profile(OnAnswer done) { send("GET", "/api/profile", nullptr, std::move(done)); }

void GameServer::report_session(const QJsonObject& session, OnAnswer done) {
  send("POST", "/api/session", &session, std::move(done));
}

void GameServer::send_feedback(const QJsonObject& feedback, OnAnswer done) {
  send("POST", "/api/feedback", &feedback, std::move(done));
}

void GameServer::clear_session() {
  QEventLoop loop;
  send("DELETE", "/api/session", nullptr, [&loop](Answer) { loop.quit(); });
  // The loop is the timer's context, so a timer still pending when the answer comes first is
  // dropped with it.
  QTimer::singleShot(1000, &loop, &QEventLoop::quit);
  loop.exec();
}

void GameServer::send(const QByteArray& method, const QString& path, const QJsonObject* body, OnAnswer done) {
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
  QByteArray payload;
  if (!m_authorization.isEmpty()) request.setRawHeader("Authorization", m_authorization);
  if (body) {
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
  }
  QNetworkReply* reply = m_network.sendCustomRequest(request, method, payload);
  connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
    // The reply is still emitting its signal, so it may only be deleted later; the lines below can
    // go on using it.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray text = reply->readAll();
    // No HTTP status arrived at all, for instance because the connection was refused. Statuses
    // such as 404 are handled further down.
    if (status == 0) {
      done(std::unexpected(QStringLiteral("the launcher's game server does not answer (%1)").arg(reply->errorString())));
      return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(text);
    // An empty body or one that is not an object becomes an empty object, so a bare 204 still
    // counts as success.
    const QJsonObject object = document.isObject() ? document.object() : QJsonObject{};
    if (status < 200 || status > 299) {
      // Prefers the reply's error text and falls back to the raw body: a 404 with
      // {"error":"unknown title"} gives "404 unknown title".
      const QString why = object.value(QStringLiteral("error")).toString(QString::fromUtf8(text));
      done(std::unexpected(QStringLiteral("%1 %2").arg(status).arg(why)));
      return;
    }
    done(object);
  });
}

}  // namespace demo
