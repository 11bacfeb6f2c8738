#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace velmora::app {
class DialogBase;
}

namespace velmora::app::exam_form {

// Shows the dialog and waits, without blocking, until it closes; true when it was accepted. The
// caller reads its fields and then deletes it.
QCoro::Task<bool> accepted(DialogBase* dialog);

// Shows a Dialog made of parent and arguments and waits until it closes: its input() when it was
// accepted, none otherwise.
template <typename Dialog, typename... Arguments>
auto inputOf(QWidget* parent, Arguments... arguments)
    -> QCoro::Task<std::optional<decltype(std::declval<const Dialog&>().input())>> {
    QPointer<Dialog> dialog = new Dialog(parent, arguments...);
    const bool accepting = co_await accepted(dialog);
    std::optional<decltype(std::declval<const Dialog&>().input())> input;
    if (!dialog)
        co_return input;
    if (accepting)
        input = dialog->input();
    dialog->deleteLater();
    co_return input;
}

// The text fields of the examination dialogs.
QLineEdit* lineField(const QString& text, const QString& hint = {});
// A multi-line field as tall as minLines lines, growing to at most maxLines before it scrolls.
QPlainTextEdit* textArea(const QString& text, int minLines, int maxLines);
// A drop-down that cuts long items with an ellipsis instead of widening the dialog.
QComboBox* dropDown();

} // namespace velmora::app::exam_form
