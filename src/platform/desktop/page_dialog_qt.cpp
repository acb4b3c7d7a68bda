/*
 * Shows a question or message from the page as a modal dialog and returns the user's answer. An
 * empty optional means the dialog was not accepted, while acceptance gives the prompt's text or,
 * for the other kinds, an empty string; callers must therefore test the optional and not the
 * string. The call returns only when the dialog closes, but exec() runs a nested event loop, so
 * other events of the application are handled meanwhile.
 */
#include "platform/desktop/page_dialog_qt.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovren::desktop {
namespace {

// The page's dialog colours (slate panels, an indigo main button) in Qt's style-sheet terms.
constexpr const char* page_dialog_style = R"(
QDialog { background-color: #161b22; border: 1px solid #334155; }
QLabel { color: #e2e8f0; font-size: 10pt; }
QLineEdit { background-color: #0d1117; color: #f1f5f9; border: 1px solid #334155; border-radius: 6px;
            padding: 6px 8px; selection-background-color: #4f46e5; }
QLineEdit:focus { border-color: #6366f1; }
QPushButton { background-color: #1e293b; color: #e2e8f0; border: 1px solid #334155; border-radius: 8px;
              padding: 6px 16px; font-weight: 600; min-width: 64px; }
QPushButton:hover { background-color: #334155; }
QPushButton:default { background-color: #4f46e5; border-color: #4f46e5; color: #ffffff; }
QPushButton:default:hover { background-color: #6366f1; }
)";

}  // namespace

std::optional<QString> run_page_dialog(QWidget* parent, PageDialogKind kind, const QString& title, const QString& message,
                                       const QString& default_text) {
  // The dialog lives on the stack and owns the widgets created below, so they go with it on
  // return.
  QDialog dialog(parent);
  dialog.setWindowTitle(title);
  dialog.setObjectName(QStringLiteral("page-dialog"));
  dialog.setStyleSheet(QString::fromLatin1(page_dialog_style));
  dialog.setMinimumWidth(380);

  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(20, 18, 20, 16);
  layout->setSpacing(14);
  auto* text = new QLabel(&dialog);
  // Whatever the page asks is its own text, never markup.
  text->setTextFormat(Qt::PlainText);
  text->setText(message);
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(text);

  QLineEdit* field = nullptr;
  if (kind == PageDialogKind::prompt) {
    field = new QLineEdit(default_text, &dialog);
    // With the default text selected, typing replaces it.
    field->selectAll();
    layout->addWidget(field);
  }

  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  // Enter in the prompt's field presses the default button.
  ok->setDefault(true);
  // An alert offers OK alone, yet Escape or closing the window still rejects it and gives an empty
  // optional.
  if (kind != PageDialogKind::alert) buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  // The button box only emits signals; without these two connections its buttons would not close
  // the dialog.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);

  if (field) field->setFocus();
  else ok->setFocus();
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return field ? field->text() : QString();
}

}  // namespace tovren::desktop
