/*
 * Shows who is playing, reports a lobby session and sends feedback, all through callbacks from the
 * game server client. start chains two requests: the session is reported only once the profile has
 * brought a name. Whether that report was accepted is kept in m_session_reported, which closeEvent
 * reads to decide if there is a session to clear. The client is held by reference and must outlive
 * the window.
 */
#include "game_window.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QVBoxLayout>

namespace demo {

GameWindow::GameWindow(GameServer& server, QString app_id, QWidget* parent)
    : QWidget(parent),
      m_server(server),
      m_app_id(std::move(app_id)),
      m_player(new QLabel(QStringLiteral("Asking the launcher who is playing…"))),
      m_session(new QLabel(QStringLiteral("No session reported yet."))),
      m_title(new QLineEdit(QStringLiteral("The demo game works"))),
      m_content(new QPlainTextEdit),
      m_send(new QPushButton(QStringLiteral("Send Feedback"))),
      m_result(new QLabel) {
  // Every title of the demo plays this game: the window says which one it was started as.
  setWindowTitle(QStringLiteral("Tovren Demo Game (%1)").arg(m_app_id));
  m_content->setPlaceholderText(QStringLiteral("What should the studio know?"));
  m_result->setWordWrap(true);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Summary"), m_title);
  form->addRow(QStringLiteral("Details"), m_content);
  auto* quit = new QPushButton(QStringLiteral("Quit"));
  // Installs the layout on the window, so the widgets added to it, those of the nested form
  // included, become the window's children and are freed with it.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_player);
  layout->addWidget(m_session);
  layout->addLayout(form);
  layout->addWidget(m_send);
  layout->addWidget(m_result);
  layout->addWidget(quit);
  // Goes through close, so that closeEvent also runs for this button.
  connect(quit, &QPushButton::clicked, this, &QWidget::close);
  // The button passes an empty callback and reads its outcome from m_result, hence the check
  // before done is called.
  connect(m_send, &QPushButton::clicked, this, [this] { send_feedback(m_title->text(), m_content->toPlainText(), {}); });
  resize(460, 360);
}

// done gets one answer for the whole chain: the profile's error, an error saying that nobody is
// signed in, or the reply to the session report. It may be empty.
void GameWindow::start(std::function<void(Answer)> done) {
  m_server.fetch_profile([this, done](Answer profile) {
    const QString name = profile ? profile->value(QStringLiteral("displayName")).toString() : QString();
    // A profile can arrive without a usable displayName; that is taken as nobody signed in, and no
    // session is reported.
    if (!profile || name.isEmpty()) {
      m_player->setText(profile ? QStringLiteral("Nobody is signed in to the launcher.")
                                : QStringLiteral("No launcher: %1").arg(profile.error()));
      // The profile request itself succeeded when only the name is missing, so an error is made
      // here; passing the profile on would look like success to the caller.
      if (done) done(profile ? Answer(std::unexpected(QStringLiteral("nobody is signed in"))) : profile);
      return;
    }
    m_player_name = name;
    m_player->setText(QStringLiteral("Playing as %1 (%2)").arg(name, profile->value(QStringLiteral("email")).toString()));
    // The process id sets two running copies of the game apart: process 4321 reports demo-4321.
    const QJsonObject session{{QStringLiteral("appId"), m_app_id},
                              {QStringLiteral("sessionId"), QStringLiteral("demo-%1").arg(QCoreApplication::applicationPid())},
                              {QStringLiteral("status"), QStringLiteral("in_lobby")},
                              {QStringLiteral("currentPlayers"), 1},
                              {QStringLiteral("maxPlayers"), 4}};
    m_server.report_session(session, [this, done](Answer reply) {
      // Set from the reply and not when the request is sent, so a refused session is not cleared
      // on closing.
      m_session_reported = reply.has_value();
      m_session->setText(reply ? QStringLiteral("In the lobby (1/4): your friends see what you play.")
                               : QStringLiteral("The session was not taken: %1").arg(reply.error()));
      if (done) done(reply);
    });
  });
}

void GameWindow::send_feedback(const QString& title, const QString& content, std::function<void(Answer)> done) {
  // Stops a second click from sending the same text twice. The reply enables the button again,
  // failed or not, so the player can retry.
  m_send->setEnabled(false);
  m_result->setText(QStringLiteral("Sending…"));
  const QJsonObject feedback{{QStringLiteral("appId"), m_app_id},
                             {QStringLiteral("category"), QStringLiteral("suggestion")},
                             {QStringLiteral("title"), title},
                             {QStringLiteral("content"), content}};
  m_server.send_feedback(feedback, [this, done](Answer reply) {
    m_send->setEnabled(true);
    m_result->setText(reply ? QStringLiteral("Sent. Thank you!") : QStringLiteral("Not sent: %1").arg(reply.error()));
    if (done) done(reply);
  });
}

void GameWindow::closeEvent(QCloseEvent* event) {
  // clear_session can hold up the closing for about a second, so it is skipped when no session was
  // taken. The event is accepted only afterwards, while the event loop can still carry the
  // request.
  if (m_session_reported) m_server.clear_session();
  event->accept();
}

}  // namespace demo
