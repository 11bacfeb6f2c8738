#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::test {

struct ZipEntry {
    QString name;
    QByteArray content;
    // Written after the content this many times, without building it in memory first.
    QByteArray trailer = {};
    int trailerCount = 0;
};

// A deflated zip of the entries, in order.
QByteArray zipEntries(const QList<ZipEntry>& entries);

// The zip with the uncompressed size of one entry rewritten in its central directory record
// and local header, so the directory declares a size the content does not have.
QByteArray withDeclaredSize(QByteArray zip, const QString& entryName, quint32 size);

struct SheetXml {
    QString name;
    QString sheetData; // the inner XML of <sheetData>
};

struct WorkbookXml {
    QList<SheetXml> sheets;
    QStringList sharedStrings;
    QString styles; // the whole styles part; none when empty
    bool date1904 = false;
    QList<ZipEntry> extraEntries;
    // White space after the first sheet's XML (still valid XML), in MiB.
    int firstSheetPaddingMiB = 0;
};

// An XLSX package written by hand, for shapes the writer does not produce.
QByteArray craftedWorkbook(const WorkbookXml& workbook);

// <row r="n"> with inline-string cells from column A.
QString inlineRow(int rowNumber, const QStringList& cells);

} // namespace velmora::test
