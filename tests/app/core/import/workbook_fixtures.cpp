/*
 * Builds XLSX packages in memory from small descriptions, for tests that need exact control over
 * the XML and the archive. craftedWorkbook writes the sheet, shared string and style parts,
 * collects their relationships and content types on the way, and passes the whole list to
 * zipEntries. withDeclaredSize can then falsify the size recorded for one entry of the finished
 * archive. Sheet data and styles go in unescaped, so a caller can supply malformed XML on purpose.
 */
#include "tests/app/core/import/workbook_fixtures.h"

#include <QBuffer>
#include <QtEndian>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <stdexcept>
#include <zlib.h>

namespace velmora::test {

// Writes the entries in list order into a byte array. A failure to create throws
// std::runtime_error, not FormatError, so a broken fixture cannot pass for the decoder's refusal.
QByteArray zipEntries(const QList<ZipEntry>& entries) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    {
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            throw std::runtime_error("zip create failed");
        for (const ZipEntry& entry : entries) {
            QuaZipFile file(&zip);
            // Fastest deflate level: some fixtures are tens of megabytes of repeated text.
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.name), nullptr, 0, Z_DEFLATED,
                           1))
                throw std::runtime_error("zip entry failed");
            file.write(entry.content);
            // Writing the same block repeatedly gives a large entry without holding its full text
            // in memory.
            for (int i = 0; i < entry.trailerCount; ++i)
                file.write(entry.trailer);
            file.close();
        }
        // Closing writes the central directory, so bytes is a complete archive only after this.
        zip.close();
    }
    return bytes;
}

// Rewrites only the uncompressed size of the named entry; its data, checksum and compressed size
// stay as they were. The archive is taken by value, so the caller's copy is unchanged, and a name
// that is not found leaves the result equal to the input.
QByteArray withDeclaredSize(QByteArray zip, const QString& entryName, quint32 size) {
    const QByteArray name = entryName.toUtf8();
    auto patch = [&](const QByteArray& signature, int sizeOffset, int nameLengthOffset,
                     int nameOffset) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4)) {
            const quint16 nameLength =
                qFromLittleEndian<quint16>(zip.constData() + at + nameLengthOffset);
            // The name comparison singles out the wanted entry; headers of other entries carry the
            // same signature and must keep their sizes.
            if (zip.mid(at + nameOffset, nameLength) == name)
                qToLittleEndian<quint32>(size, zip.data() + at + sizeOffset);
        }
    };
    // A ZIP archive records the size twice, in the central directory header and in the local
    // header before the data. Both are changed, so the two records agree and a reader meets the
    // same false size in either place.
    patch(QByteArray("PK\x01\x02", 4), 24, 28, 46);
    patch(QByteArray("PK\x03\x04", 4), 22, 26, 30);
    return zip;
}

static QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Makes a row of inline strings from column A on. For example, row 2 with "S1" gives one cell with
// the reference A2. The column letter is a single character, so a row can have at most 26 cells.
QString inlineRow(int rowNumber, const QStringList& cells) {
    QString xml = QStringLiteral("<row r=\"%1\">").arg(rowNumber);
    // The cell text is substituted last, after the column and the row number, so a percent marker
    // inside it is not taken for a placeholder.
    for (int column = 0; column < cells.size(); ++column)
        xml += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                   .arg(QChar(u'A' + column))
                   .arg(rowNumber)
                   .arg(escaped(cells.at(column)));
    return xml + QStringLiteral("</row>");
}

QByteArray craftedWorkbook(const WorkbookXml& workbook) {
    const QString main =
        QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel =
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    QString sheetsXml;
    QString relsXml;
    QString overrides;
    QList<ZipEntry> entries;
    for (int i = 0; i < workbook.sheets.size(); ++i) {
        // The one-based number ties the parts together: sheet 1 has the id rId1 in the workbook,
        // the same id in the relationships, and the target sheet1.xml. If one of them differed,
        // the sheet could not be found.
        const int n = i + 1;
        sheetsXml += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                         .arg(escaped(workbook.sheets.at(i).name))
                         .arg(n);
        relsXml += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" "
                                  "Target=\"worksheets/sheet%1.xml\"/>")
                       .arg(n)
                       .arg(rel);
        overrides += QStringLiteral("<Override PartName=\"/xl/worksheets/sheet%1.xml\" "
                                    "ContentType=\"application/"
                                    "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+"
                                    "xml\"/>")
                         .arg(n);
        // Both values are substituted in a single pass, so percent markers in the sheet data stay
        // as they are.
        entries.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(n),
                        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                                       "xmlns=\"%1\"><sheetData>%2</sheetData></worksheet>")
                            .arg(main, workbook.sheets.at(i).sheetData)
                            .toUtf8()});
        // The padding is spaces after the closing worksheet tag, where XML allows white space, so
        // the sheet stays well formed while it grows by 1 MiB per block.
        if (i == 0 && workbook.firstSheetPaddingMiB > 0) {
            entries.last().trailer = QByteArray(1024 * 1024, ' ');
            entries.last().trailerCount = workbook.firstSheetPaddingMiB;
        }
    }
    // Without strings the part is left out completely, along with its relationship and content
    // type. A cell of type s then has nothing to refer to.
    if (!workbook.sharedStrings.isEmpty()) {
        QString items;
        for (const QString& text : workbook.sharedStrings)
            items += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(escaped(text));
        entries.append({QStringLiteral("xl/sharedStrings.xml"),
                        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                                       "xmlns=\"%1\">%2</sst>")
                            .arg(main, items)
                            .toUtf8()});
        relsXml += QStringLiteral("<Relationship Id=\"rIdStrings\" Type=\"%1/sharedStrings\" "
                                  "Target=\"sharedStrings.xml\"/>")
                       .arg(rel);
        overrides +=
            QStringLiteral("<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                           "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
    }
    if (!workbook.styles.isEmpty()) {
        entries.append({QStringLiteral("xl/styles.xml"), workbook.styles.toUtf8()});
        relsXml += QStringLiteral("<Relationship Id=\"rIdStyles\" Type=\"%1/styles\" "
                                  "Target=\"styles.xml\"/>")
                       .arg(rel);
        overrides +=
            QStringLiteral("<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                           "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
    }
    // These leading parts can only be written now, since they contain the overrides, relationships
    // and sheet list collected above.
    QList<ZipEntry> all;
    all.append({QStringLiteral("[Content_Types].xml"),
                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                               "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                               "content-types\"><Default Extension=\"rels\" "
                               "ContentType=\"application/"
                               "vnd.openxmlformats-package.relationships+xml\"/><Default "
                               "Extension=\"xml\" ContentType=\"application/xml\"/><Override "
                               "PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                               "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+"
                               "xml\"/>%1</Types>")
                    .arg(overrides)
                    .toUtf8()});
    all.append({QStringLiteral("_rels/.rels"),
                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                               "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                               "relationships\"><Relationship Id=\"rId1\" "
                               "Type=\"%1/officeDocument\" "
                               "Target=\"xl/workbook.xml\"/></Relationships>")
                    .arg(rel)
                    .toUtf8()});
    // The workbookPr element comes before the sheets because the schema fixes that order; without
    // the flag it is omitted, which means the 1900 date system.
    all.append(
        {QStringLiteral("xl/workbook.xml"),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                        "xmlns=\"%1\" xmlns:r=\"%2\">%3<sheets>%4</sheets></workbook>")
             .arg(main, rel,
                  workbook.date1904 ? QStringLiteral("<workbookPr date1904=\"1\"/>") : QString(),
                  sheetsXml)
             .toUtf8()});
    all.append({QStringLiteral("xl/_rels/workbook.xml.rels"),
                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                               "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                               "relationships\">%1</Relationships>")
                    .arg(relsXml)
                    .toUtf8()});
    all.append(entries);
    // Extra entries are added as plain archive members: no relationship or content type override
    // is written for them, so they count towards the archive's size without becoming part of the
    // workbook.
    all.append(workbook.extraEntries);
    return zipEntries(all);
}

} // namespace velmora::test
