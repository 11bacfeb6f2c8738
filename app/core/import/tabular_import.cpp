/*
 * Lets the user choose a file and passes its bytes on for decoding, with the format judged by the
 * file name's ending. The dialog comes in as a function, so this code needs no user interface of
 * its own.
 */
#include "app/core/import/tabular_import.h"

#include "app/core/import/tabular_workbook.h"

namespace velmora::app {

const QStringList& TabularImport::fileExtensions() {
    static const QStringList extensions{QStringLiteral("csv"), QStringLiteral("xlsx"),
                                        QStringLiteral("tsv")};
    return extensions;
}

// "marks.v2.XLSX" gives "XLSX", with its case kept; a name ending in a dot gives an empty text.
QString TabularImport::extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

QCoro::Task<std::optional<TabularRows>> TabularImport::pick(OpenFileChooser chooser) {
    const std::optional<ChosenFile> file = co_await chooser(fileExtensions());
    if (!file)
        co_return std::nullopt;
    co_return TabularWorkbook::decode(file->bytes, extensionOf(file->name));
}

} // namespace velmora::app
