/*
 * Turns the bytes of an XLSX package into sheets of typed cells. Relationship files lead from the
 * package root to the workbook part, and from there to worksheets, shared strings and styles.
 * Strings and styles are loaded before the sheets, because cells refer to both by index. Each
 * sheet is scanned as a token stream: a cell's position is settled first, its children are
 * gathered raw, and then its typed value is chosen.
 */
#include "platform/documents/xlsx_reader.h"

#include "platform/base/errors.h"
#include "platform/documents/read_errors.h"
#include "platform/documents/xlsx_number_format.h"
#include "platform/documents/zip_archive.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

namespace velmora::documents {
namespace {

// The XLSX grid ends at cell XFD1048576. References are checked against these as 1-based numbers,
// so 0-based indexes stay below them.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;

// An index without an entry counts as Number, so a workbook without a styles part still reads,
// with its stored numbers left plain.
struct Styles {
    QList<NumberFormatKind> cellFormatKinds; // by cellXfs index
    NumberFormatKind kindOf(int index) const {
        return index >= 0 && index < cellFormatKinds.size() ? cellFormatKinds.at(index)
                                                            : NumberFormatKind::Number;
    }
};

// The part is a path inside the package, already resolved against the workbook's folder.
struct WorkbookSheet {
    QString name;
    QString part;
};

// A parsing loop ends the same way at the end of a document and at an error, since atEnd() is true
// for both. Each reader therefore calls this after its loop, or a truncated part would pass as a
// short one.
void failOnXmlError(const QXmlStreamReader& xml, const char* part) {
    if (xml.hasError())
        throw DocumentReadError(std::string("malformed XML in ") + part + ": " +
                                xml.errorString().toStdString());
}

// The text of a string item (<si> or <is>): plain or rich runs, without phonetic hints.
QString readStringItem(QXmlStreamReader& xml) {
    QString text;
    // The reader stands on the item's start tag, so depth begins at 1 and reaches 0 on its end
    // tag. Two runs holding "ab" and "c" give "abc".
    int phoneticDepth = 0;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (xml.name() == u"rPh")
                ++phoneticDepth;
            else if (xml.name() == u"t" && phoneticDepth == 0) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText() has already consumed the end tag, so the level is taken back
                // here.
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (xml.name() == u"rPh")
                --phoneticDepth;
        }
    }
    return text;
}

// Archive entries have no leading slash, so "/xl/styles.xml" becomes "xl/styles.xml". A relative
// "../docs/a.xml" owned by a part in "xl" becomes "docs/a.xml".
QString resolvePart(const QString& baseDir, const QString& target) {
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QDir::cleanPath(baseDir.isEmpty() ? target : baseDir + u'/' + target);
}

QString directoryOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part stands for the package
// itself and gives "_rels/.rels".
QString relsPathOf(const QString& part) {
    const QString dir = directoryOf(part);
    const QString file = part.mid(part.lastIndexOf(u'/') + 1);
    return (dir.isEmpty() ? QString() : dir + u'/') + QStringLiteral("_rels/") + file +
           QStringLiteral(".rels");
}

// Relationship id -> (type, target part).
QHash<QString, std::pair<QString, QString>> readRelationships(ZipArchive& zip,
                                                              const QString& ownerPart) {
    QHash<QString, std::pair<QString, QString>> relationships;
    const QString relsPath = relsPathOf(ownerPart);
    // A part without a relationships file simply has none; callers then find no target and use
    // their fallbacks.
    if (!zip.contains(relsPath))
        return relationships;
    QXmlStreamReader xml(zip.read(relsPath));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const auto attributes = xml.attributes();
        // An external target is not a part of the archive.
        if (attributes.value(QLatin1String("TargetMode")) == u"External")
            continue;
        relationships.insert(attributes.value(QLatin1String("Id")).toString(),
                             {attributes.value(QLatin1String("Type")).toString(),
                              resolvePart(directoryOf(ownerPart),
                                          attributes.value(QLatin1String("Target")).toString())});
    }
    failOnXmlError(xml, "relationships");
    return relationships;
}

// Only the end of the type URI is compared, because the transitional and strict forms of the
// format differ in the prefix. The hash has no fixed order, so the result is definite only when
// one relationship has the type.
QString partOfType(const QHash<QString, std::pair<QString, QString>>& relationships,
                   QStringView typeSuffix) {
    for (const auto& [type, target] : relationships)
        if (type.endsWith(typeSuffix))
            return target;
    return {};
}

QStringList readSharedStrings(ZipArchive& zip, const QString& part) {
    QStringList strings;
    if (part.isEmpty() || !zip.contains(part))
        return strings;
    QXmlStreamReader xml(zip.read(part));
    while (!xml.atEnd()) {
        // A string's position in the list is the index cells use, so even an empty item must add
        // an entry.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.append(readStringItem(xml));
    }
    failOnXmlError(xml, "shared strings");
    return strings;
}

Styles readStyles(ZipArchive& zip, const QString& part) {
    Styles styles;
    if (part.isEmpty() || !zip.contains(part))
        return styles;
    QXmlStreamReader xml(zip.read(part));
    QHash<int, QString> customCodes;
    // Style sheets also hold xf elements under cellStyleXfs. Counting those would shift every
    // index that cells use.
    bool inCellFormats = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto attributes = xml.attributes();
            if (xml.name() == u"numFmt")
                customCodes.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                                   attributes.value(QLatin1String("formatCode")).toString());
            else if (xml.name() == u"cellXfs")
                inCellFormats = true;
            else if (xml.name() == u"xf" && inCellFormats) {
                const int id = attributes.value(QLatin1String("numFmtId")).toInt();
                // The format codes precede cellXfs in a styles part, so they are known by now. An
                // id without a custom code passes an empty one, which marks it as built-in.
                styles.cellFormatKinds.append(numberFormatKind(id, customCodes.value(id)));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
            inCellFormats = false;
        }
    }
    failOnXmlError(xml, "styles");
    return styles;
}

// "B12" -> row 11, column 1.
bool parseReference(QStringView reference, int& row, int& column) {
    qsizetype i = 0;
    int parsedColumn = 0;
    while (i < reference.size() && reference.at(i).isLetter()) {
        const char16_t letter = reference.at(i).toUpper().unicode();
        // isLetter() also accepts letters beyond A to Z, which have no column. Testing the size
        // before each step keeps a long run of letters from overflowing the int.
        if (letter < u'A' || letter > u'Z' || parsedColumn > maxColumns)
            return false;
        // Letters act as base-26 digits from 1 to 26, with no zero: "AB" gives 1 * 26 + 2 = 28,
        // which is column index 27.
        parsedColumn = parsedColumn * 26 + (letter - u'A' + 1);
        ++i;
    }
    bool ok = false;
    const int parsedRow = reference.mid(i).toInt(&ok);
    // Rejects a reference without letters, such as "12", or without a row, such as "B". The
    // outputs are written only on success.
    if (!ok || i == 0 || parsedColumn > maxColumns || parsedRow < 1 || parsedRow > maxRows)
        return false;
    row = parsedRow - 1;
    column = parsedColumn - 1;
    return true;
}

// The flags tell a missing child from one with empty text. The value stays unparsed because its
// meaning depends on the type and style.
struct RawCell {
    QString type;
    int style = 0;
    QString value;
    bool hasValue = false;
    QString formula;
    bool hasFormula = false;
    QString inlineText;
    bool hasInline = false;
};

void readCellChildren(QXmlStreamReader& xml, RawCell& raw) {
    // This stops at the cell's own end tag, provided each branch consumes its child completely;
    // hence the explicit skip for unknown elements.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v") {
            raw.value = xml.readElementText();
            raw.hasValue = true;
        } else if (xml.name() == u"f") {
            raw.formula = xml.readElementText();
            raw.hasFormula = true;
        } else if (xml.name() == u"is") {
            raw.inlineText = readStringItem(xml);
            raw.hasInline = true;
        } else {
            xml.skipCurrentElement();
        }
    }
}

XlsxCell typedCell(const RawCell& raw, const QStringList& sharedStrings, const Styles& styles,
                   bool date1904) {
    // Tested first, so a formula wins over the cell's type and the result cached beside it is
    // dropped.
    if (raw.hasFormula)
        return XlsxCell::formula(raw.formula);
    if (raw.type == u"inlineStr")
        return XlsxCell::text(raw.inlineText);
    if (raw.type == u"s") {
        bool ok = false;
        const int index = raw.value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= sharedStrings.size())
            throw DocumentReadError("shared string index out of range");
        return XlsxCell::text(sharedStrings.at(index));
    }
    if (raw.type == u"b")
        return XlsxCell::boolean(raw.value.trimmed() == u"1" || raw.value.trimmed() == u"true");
    // An error cell holds its display text, such as "#DIV/0!", and is kept as text.
    if (raw.type == u"str" || raw.type == u"e")
        return XlsxCell::text(raw.value);
    if (raw.type == u"d") {
        const QString stamp = raw.value.trimmed();
        if (!stamp.contains(u'T')) {
            const QDate date = QDate::fromString(stamp, Qt::ISODate);
            if (date.isValid())
                return XlsxCell::date(date);
        }
        QDateTime instant = QDateTime::fromString(stamp, Qt::ISODateWithMs);
        if (!instant.isValid())
            throw DocumentReadError("unreadable date cell");
        // These dates sit at the very start of the 1900 calendar and stand for a time without a
        // day: "1899-12-31T08:30:00" becomes 08:30.
        if (instant.date() == QDate(1899, 12, 30) || instant.date() == QDate(1899, 12, 31))
            return XlsxCell::time(instant.time());
        return XlsxCell::dateTime(instant.toUTC());
    }
    // Reached by cells with no type or a numeric one. Only the style can tell a date from a number
    // here.
    const QString stored = raw.value.trimmed();
    bool ok = false;
    const double number = stored.toDouble(&ok);
    if (!ok)
        throw DocumentReadError("unreadable number cell");
    const NumberFormatKind kind = styles.kindOf(raw.style);
    if (kind == NumberFormatKind::Number)
        return plainNumberCell(stored, number);
    return numberCell(stored, number, kind, date1904);
}

XlsxSheet readSheet(ZipArchive& zip, const WorkbookSheet& sheet, const QStringList& sharedStrings,
                    const Styles& styles, bool date1904, const XlsxReadLimits& limits) {
    QXmlStreamReader xml(zip.read(sheet.part));
    std::vector<XlsxSheet::Entry> entries;
    // Starting at -1 puts a first row without a number at index 0.
    int currentRow = -1;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int number = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            if (ok && (number < 1 || number > maxRows))
                throw DocumentReadError("row number out of range");
            // An unnumbered row follows the one before it: after r="5", index 4, it gets index 5.
            // That step can pass the last row, so the limit is checked again below.
            currentRow = ok ? number - 1 : currentRow + 1;
            if (currentRow >= maxRows)
                throw DocumentReadError("too many rows");
            nextColumn = 0;
        } else if (xml.name() == u"c") {
            const auto attributes = xml.attributes();
            int row = std::max(currentRow, 0);
            int column = nextColumn;
            // A reference replaces both defaults, so it also overrides the enclosing row's number.
            if (attributes.hasAttribute(QLatin1String("r")) &&
                !parseReference(attributes.value(QLatin1String("r")), row, column))
                throw DocumentReadError("bad cell reference");
            if (column >= maxColumns)
                throw DocumentReadError("too many columns");
            // Advances for cells dropped below too, so a neighbour without a reference keeps its
            // place: after "C1" it lands in column index 3.
            nextColumn = column + 1;
            RawCell raw;
            raw.type = attributes.value(QLatin1String("t")).toString();
            raw.style = attributes.value(QLatin1String("s")).toInt();
            readCellChildren(xml, raw);
            // An empty <v/> holds no number; only a text cell can be empty and still be a cell.
            const bool textType = raw.type == u"str" || raw.type == u"inlineStr";
            if (raw.hasValue && !textType && raw.value.trimmed().isEmpty())
                raw.hasValue = false;
            // A cell with only a style adds no entry and so cannot stretch the grid.
            if (raw.hasValue || raw.hasFormula || raw.hasInline)
                entries.push_back({row, column, typedCell(raw, sharedStrings, styles, date1904)});
        }
    }
    failOnXmlError(xml, "worksheet");
    XlsxSheet result(sheet.name, std::move(entries));
    // The full grid has 2^34 positions, more than an int holds, hence the 64-bit product. The span
    // counts, not the filled cells: entries at A1 and P100000 alone span 1,600,000 positions and
    // exceed the default limit.
    if (qint64(result.rowCount()) * result.columnCount() > limits.maxGridCells)
        throw velmora::FormatError(
            QStringLiteral("The worksheet is too large to read. Split it into smaller imports."));
    return result;
}

QString officeDocumentPart(ZipArchive& zip) {
    // The empty owner selects the package's own relationships; without an entry there, the
    // customary path is used.
    const QString found = partOfType(readRelationships(zip, QString()), u"/officeDocument");
    return found.isEmpty() ? QStringLiteral("xl/workbook.xml") : found;
}

} // namespace

QList<XlsxSheet> XlsxReader::read(const QByteArray& bytes, const XlsxReadLimits& limits) {
    ZipArchive zip(bytes, limits.maxExpandedBytes);
    const QString workbookPart = officeDocumentPart(zip);
    const auto relationships = readRelationships(zip, workbookPart);

    QList<WorkbookSheet> sheets;
    bool date1904 = false;
    QXmlStreamReader xml(zip.read(workbookPart));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == u"workbookPr") {
            const auto flag = attributes.value(QLatin1String("date1904"));
            date1904 = flag == u"1" || flag == u"true";
        } else if (xml.name() == u"sheet") {
            QString relationshipId;
            // The attribute is matched by local name because its namespace also differs between
            // the transitional and strict forms. The sheet's own sheetId has another name and does
            // not match.
            for (const auto& attribute : attributes)
                if (attribute.name() == u"id")
                    relationshipId = attribute.value().toString();
            // An unknown id yields an empty type, which fails the test below just as a chart
            // sheet's type does, so both are skipped.
            const auto target = relationships.value(relationshipId);
            if (target.first.endsWith(u"/worksheet"))
                sheets.append(WorkbookSheet{attributes.value(QLatin1String("name")).toString(),
                                            target.second});
        }
    }
    failOnXmlError(xml, "workbook");
    if (sheets.isEmpty())
        throw DocumentReadError("workbook without worksheets");

    const QStringList sharedStrings =
        readSharedStrings(zip, partOfType(relationships, u"/sharedStrings"));
    const Styles styles = readStyles(zip, partOfType(relationships, u"/styles"));
    QList<XlsxSheet> result;
    // An exception from one sheet abandons the whole read; no partial list is returned.
    for (const WorkbookSheet& sheet : sheets)
        result.append(readSheet(zip, sheet, sharedStrings, styles, date1904, limits));
    return result;
}

} // namespace velmora::documents
