#include "platform/ui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora::ui {

namespace {
std::optional<QString> chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
} // namespace

std::optional<QString> SystemFileDialogs::openFile(QWidget* parent,
                                                   const FileDialogRequest& request) {
    return chosen(QFileDialog::getOpenFileName(parent, request.title, QString(),
                                               request.nameFilters.join(QStringLiteral(";;"))));
}

std::optional<QString> SystemFileDialogs::saveFile(QWidget* parent,
                                                   const FileDialogRequest& request) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath(); // never the program's working folder
    return chosen(QFileDialog::getSaveFileName(
        parent, request.title, QDir(folder).filePath(QFileInfo(request.suggestedName).fileName()),
        request.nameFilters.join(QStringLiteral(";;"))));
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
