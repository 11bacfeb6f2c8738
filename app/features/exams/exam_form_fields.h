#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace velmora::app::exam_form {

// What an examination dialog saves with its fields as typed; the dialog stays open until the
// save ends and shows a refusal in it.
template <typename Input> using SaveInput = std::function<QCoro::Task<void>(Input)>;

// Adds the dialog's saving action: pressed, it saves the dialog's input() with save.
template <typename Dialog, typename Input>
void addSaving(Dialog* dialog, const QString& text, SaveInput<Input> save) {
    dialog->addSaveAction(text, [dialog, save]() -> PageAction {
        return [save, input = dialog->input()]() -> QCoro::Task<void> { co_await save(input); };
    });
}

// Shows a Dialog made of parent and arguments and waits until it closes; true once saved.
template <typename Dialog, typename... Arguments>
QCoro::Task<bool> saved(QWidget* parent, Arguments... arguments) {
    auto* dialog = new Dialog(parent, arguments...);
    co_return co_await dialog->run() == QDialog::Accepted;
}

// The text fields of the examination dialogs.
QLineEdit* lineField(const QString& text, const QString& hint = {});
// A multi-line field as tall as minLines lines, growing to at most maxLines before it scrolls.
QPlainTextEdit* textArea(const QString& text, int minLines, int maxLines);
// A drop-down that cuts long items with an ellipsis instead of widening the dialog.
QComboBox* dropDown();

} // namespace velmora::app::exam_form
