/*
 * Turns a file the user picks into a name and bytes, and passes them to TabularImport for
 * decoding. The dialogs are looked up when a chooser runs, not when it is made, so a replacement
 * set in between still counts.
 */
#include "app/widgets/import_file.h"

#include "app/core/import/tabular_workbook.h"
#include "platform/base/errors.h"
#include "platform/ui/file_dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace velmora::app {

namespace {

// A guarded pointer: once the replacement is destroyed it reads null, and importFileDialogs falls
// back to the desktop's.
QPointer<ui::FileDialogs>& replacement() {
    static QPointer<ui::FileDialogs> dialogs;
    return dialogs;
}

// Extensions come without a dot: csv and tsv give "Spreadsheets (*.csv *.tsv)".
QString filterFor(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return QStringLiteral("Spreadsheets (") + patterns.join(u' ') + QStringLiteral(")");
}

// The file's content; one byte past the import limit is enough to refuse it, so a huge file is
// never read whole.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatError(QStringLiteral("The file could not be opened. Check that it still "
                                         "exists and that you may read it."));
    return file.read(TabularWorkbook::maxFileBytes + 1);
}

} // namespace

ui::FileDialogs& importFileDialogs() {
    if (replacement())
        return *replacement();
    static ui::SystemFileDialogs desktop;
    return desktop;
}

void setImportFileDialogs(ui::FileDialogs* dialogs) {
    replacement() = dialogs;
}

OpenFileChooser importFileChooser(QWidget* parent) {
    // The chooser may outlive parent; the dialog then opens without an owner.
    QPointer<QWidget> owner(parent);
    return [owner](const QStringList& extensions) -> QCoro::Task<std::optional<ChosenFile>> {
        const ui::FileDialogRequest request{QString(), QString(), {filterFor(extensions)}};
        const std::optional<QString> path = importFileDialogs().openFile(owner, request);
        if (!path)
            co_return std::nullopt;
        // Only the name without its folder is passed on. A FormatError from contentOf travels in
        // the task and is rethrown where it is awaited.
        co_return ChosenFile{QFileInfo(*path).fileName(), contentOf(*path)};
    };
}

QCoro::Task<std::optional<TabularRows>> pickImportRows(QWidget* parent) {
    // A named local lives until the await ends, and with it the closure from which the chooser's
    // coroutine reads owner.
    const OpenFileChooser chooser = importFileChooser(parent);
    co_return co_await TabularImport::pick(chooser);
}

} // namespace velmora::app
