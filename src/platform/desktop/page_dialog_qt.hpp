#pragma once
// The launcher's own boxes for the page's alert, confirm and prompt: titled with the launcher's
// name and drawn in the colours of the page's dialogs, where Qt's would be titled with the
// page's internal address. The page's text is shown as plain text.

#include <QString>
#include <QWidget>
#include <optional>

namespace tovren::desktop {

enum class PageDialogKind { alert, confirm, prompt };

// Blocks until the box is answered. None when it was cancelled (Cancel, Escape or closed);
// otherwise the text typed into a prompt (empty for the other kinds).
std::optional<QString> run_page_dialog(QWidget* parent, PageDialogKind kind, const QString& title, const QString& message,
                                       const QString& default_text = {});

}  // namespace tovren::desktop
