#include "platform/ui/file_dialogs.h"

#include "platform/ui/file_names.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace velmora::ui {

namespace {

// Shows dialog until the user closes it and deletes it; the path chosen, or nothing on cancel.
std::optional<QString> chosen(QFileDialog* made) {
    const QPointer<QFileDialog> dialog(made);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The window it opened over may have gone meanwhile, and the dialog with it.
    if (!dialog)
        return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    delete dialog;
    if (!accepted || files.isEmpty() || files.constFirst().isEmpty())
        return std::nullopt;
    return files.constFirst();
}

QFileDialog* fileDialog(QWidget* parent, const FileDialogRequest& request) {
    auto* dialog = new QFileDialog(parent, request.title);
    dialog->setNameFilters(request.nameFilters);
    // Over a window too narrow for all of it, the dialog drawn by the toolkit gives up its choice
    // between a list and a detailed view of the files, the part least needed to choose one.
    const QWidget* window = parent ? parent->window() : nullptr;
    dialog->ensurePolished();
    if (window && dialog->minimumSizeHint().width() > window->width()) {
        for (const char* name : {"listModeButton", "detailModeButton"}) {
            if (auto* button = dialog->findChild<QWidget*>(QString::fromLatin1(name)))
                button->hide();
        }
    }
    return dialog;
}

} // namespace

void fitToWindow(QWidget* dialog, const QWidget* over) {
    const QWidget* window = over ? over->window() : nullptr;
    if (!window || !window->isVisible())
        return;
    // Inside the window's own area: the frame the window system draws round the dialog then
    // stands where the window's stands.
    const QRect room = window->geometry();
    dialog->ensurePolished();
    const QSize least = dialog->minimumSizeHint().boundedTo(room.size());
    // A dialog's own least size (its layout's) gives way to the window's.
    dialog->setMinimumSize(least);
    const QSize size = dialog->sizeHint().expandedTo(least).boundedTo(room.size());
    dialog->resize(size);
    // move() places the frame: the dialog's is taken to be as wide as the window's.
    const QPoint frame = window->geometry().topLeft() - window->frameGeometry().topLeft();
    dialog->move(room.topLeft() - frame +
                 QPoint((room.width() - size.width()) / 2, (room.height() - size.height()) / 2));
}

QFileDialog* openFileDialog(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog* dialog = fileDialog(parent, request);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    fitToWindow(dialog, parent);
    return dialog;
}

QFileDialog* saveFileDialog(QWidget* parent, const FileDialogRequest& request,
                            const QString& folder) {
    QFileDialog* dialog = fileDialog(parent, request);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(folder);
    // A name made from a title holding a "/" is one name, never a path to folders.
    const QString name = safeFileName(request.suggestedName);
    dialog->selectFile(name);
    dialog->setDefaultSuffix(QFileInfo(name).suffix());
    fitToWindow(dialog, parent);
    return dialog;
}

std::optional<QString> SystemFileDialogs::openFile(QWidget* parent,
                                                   const FileDialogRequest& request) {
    return chosen(openFileDialog(parent, request));
}

std::optional<QString> SystemFileDialogs::saveFile(QWidget* parent,
                                                   const FileDialogRequest& request) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath(); // never the program's working folder
    return chosen(saveFileDialog(parent, request, folder));
}

std::optional<QString> ScriptedFileDialogs::openFile(QWidget*, const FileDialogRequest& request) {
    return nextAnswer(request);
}

std::optional<QString> ScriptedFileDialogs::saveFile(QWidget*, const FileDialogRequest& request) {
    return nextAnswer(request);
}

std::optional<QString> ScriptedFileDialogs::nextAnswer(const FileDialogRequest& request) {
    requests.append(request);
    return answers.isEmpty() ? std::nullopt : answers.takeFirst();
}

} // namespace velmora::ui
