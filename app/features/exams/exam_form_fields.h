#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace velmora::app {
class DialogBase;
}

namespace velmora::app::exam_form {

// Shows the dialog and waits, without blocking, until it closes; true when it was accepted. The
// caller reads its fields and then deletes it.
QCoro::Task<bool> accepted(DialogBase* dialog);

// The text fields of the examination dialogs.
QLineEdit* lineField(const QString& text, const QString& hint = {});
// A multi-line field as tall as minLines lines, growing to at most maxLines before it scrolls.
QPlainTextEdit* textArea(const QString& text, int minLines, int maxLines);
// A drop-down that cuts long items with an ellipsis instead of widening the dialog.
QComboBox* dropDown();

} // namespace velmora::app::exam_form
