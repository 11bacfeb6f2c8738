/*
 * Opens a file for import through whichever dialog source is current. openFileChooser returns a
 * coroutine that asks fileSource() for a path and hands back the file's name and bytes.
 */
#include "app/widgets/file_source.h"

#include "platform/base/errors.h"
#include "platform/ui/file_dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace velmora::app {

namespace {

// A QPointer, so a replacement destroyed by its owner reads as null and fileSource() falls back to
// the desktop's dialogs.
QPointer<ui::FileDialogs>& replacement() {
    static QPointer<ui::FileDialogs> dialogs;
    return dialogs;
}

} // namespace

ui::FileDialogs& fileSource() {
    if (replacement())
        return *replacement();
    static ui::SystemFileDialogs desktop;
    return desktop;
}

void setFileSource(ui::FileDialogs* dialogs) {
    replacement() = dialogs;
}

OpenFileChooser openFileChooser(QWidget* parent) {
    // The chooser may outlive parent; owner then yields null instead of a dangling pointer.
    QPointer<QWidget> owner(parent);
    return [owner](const QStringList& extensions) -> QCoro::Task<std::optional<ChosenFile>> {
        QStringList patterns;
        // Extensions xlsx and csv give the filter "Spreadsheets (*.xlsx *.csv)".
        for (const QString& extension : extensions)
            patterns.append(QStringLiteral("*.") + extension);
        ui::FileDialogRequest request;
        request.nameFilters = {QStringLiteral("Spreadsheets (") + patterns.join(QLatin1Char(' ')) +
                               QLatin1Char(')')};
        // Looked up at each run, so a replacement set after the chooser was made still counts.
        const std::optional<QString> path = fileSource().openFile(owner.data(), request);
        if (!path)
            co_return std::nullopt;
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            throw FormatError(QStringLiteral("The selected file could not be read."));
        co_return ChosenFile{QFileInfo(*path).fileName(), file.readAll()};
    };
}

} // namespace velmora::app
