#pragma once
// The demo game's one window: who is playing, the session it reported, and a feedback form.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "game_server.hpp"

namespace demo {

class GameWindow : public QWidget {
  Q_OBJECT

 public:
  GameWindow(GameServer& server, QString app_id, QWidget* parent = nullptr);

  // Reads the player, then reports the session; `done` hears whether both worked.
  void start(std::function<void(Answer)> done);
  // The signed-in player's name, once the launcher gave it.
  const QString& player_name() const { return m_player_name; }
  // Sends the form's feedback; `done` hears the relayed answer.
  void send_feedback(const QString& title, const QString& content, std::function<void(Answer)> done);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  GameServer& m_server;
  QString m_app_id;
  QString m_player_name;
  bool m_session_reported = false;
  QLabel* m_player;
  QLabel* m_session;
  QLineEdit* m_title;
  QPlainTextEdit* m_content;
  QPushButton* m_send;
  QLabel* m_result;
};

}  // namespace demo
