#pragma once
// The demo game's client of the launcher's loopback game server (127.0.0.1, the port the
// launcher passes): who is signed in, the game's session, and feedback for the studio, which
// the launcher relays to its web API.

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <expected>
#include <functional>

namespace demo {

// A reply's JSON object, or the words that say why there is none.
using Answer = std::expected<QJsonObject, QString>;
using OnAnswer = std::function<void(Answer)>;

class GameServer : public QObject {
  Q_OBJECT

 public:
  // `game_key` is the key the launcher started the game with (empty: none); the game server
  // knows by it which account the game plays as.
  GameServer(quint16 port, QString game_key, QObject* parent = nullptr);

  void fetch_profile(OnAnswer done);
  void report_session(const QJsonObject& session, OnAnswer done);
  void send_feedback(const QJsonObject& feedback, OnAnswer done);
  // Blocks until the launcher answered (or a second passed): the game is closing.
  void clear_session();

 private:
  void send(const QByteArray& method, const QString& path, const QJsonObject* body, OnAnswer done);

  QNetworkAccessManager m_network;
  quint16 m_port;
  QByteArray m_authorization;
};

}  // namespace demo
