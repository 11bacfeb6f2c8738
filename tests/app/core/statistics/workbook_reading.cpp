/*
 * Gives the workbook tests two views of the same bytes. One passes them through a temporary file
 * to a Python script, whose JSON output becomes an object, and then indexes a sheet's cells by
 * address. The other unpacks the archive and joins the raw text of its parts, for checks on what
 * must not appear anywhere.
 */
#include "tests/app/core/statistics/workbook_reading.h"

#include "platform/documents/zip_archive.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {

QJsonObject readWithOpenpyxl(const QByteArray& bytes) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is still buffered; the script opens the file by its path and could
    // otherwise find it incomplete.
    file.close();
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {sourcePath(QStringLiteral("tests/platform/documents/read_with_openpyxl.py")), path});
    python.waitForFinished(30000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QHash<QString, QJsonObject> cellsOf(const QJsonObject& sheet) {
    QHash<QString, QJsonObject> cells;
    for (const QJsonValue& cell : sheet[QStringLiteral("cells")].toArray())
        cells.insert(cell[QStringLiteral("ref")].toString(), cell.toObject());
    return cells;
}

QString everyTextIn(const QByteArray& bytes) {
    documents::ZipArchive zip(bytes, 64 * 1024 * 1024);
    QString text;
    for (const QString& name :
         {QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("xl/workbook.xml"),
          QStringLiteral("docProps/core.xml"), QStringLiteral("docProps/app.xml"),
          QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/worksheets/sheet2.xml"),
          QStringLiteral("xl/worksheets/sheet3.xml")}) {
        // A part that the workbook does not have is skipped, so books with fewer sheets can be
        // searched too.
        if (zip.contains(name))
            text += QString::fromUtf8(zip.read(name));
    }
    return text;
}

} // namespace velmora::test
