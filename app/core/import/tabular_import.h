#pragma once

#include "app/core/import/tabular_parser.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace velmora::app {

// A file the user chose in the open-file dialog: its name and whole content.
struct ChosenFile {
    QString name;
    QByteArray bytes;
};

// Shows the open-file dialog for one file limited to the given extensions (with the dialog's
// default title) and yields the chosen file, or nothing when the user cancels.
using OpenFileChooser =
    std::function<QCoro::Task<std::optional<ChosenFile>>(const QStringList& extensions)>;

// The spreadsheet import shared by mark, learner and SBA score imports.
class TabularImport {
public:
    TabularImport() = delete;

    static const QStringList& fileExtensions(); // "csv", "xlsx", "tsv"

    // Lets the user choose a CSV, TSV or XLSX file and decodes it; nothing when cancelled.
    // Rejected files fail with a FormatError.
    static QCoro::Task<std::optional<TabularRows>> pick(OpenFileChooser chooser);
    // The text after the last "." of the name, or the whole name when it has none.
    static QString extensionOf(const QString& fileName);

    static QList<TabularRecord> records(const TabularRows& rows, const QStringList& required,
                                        const QStringList& allowed) {
        return TabularParser::records(rows, required, allowed);
    }
};

} // namespace velmora::app
