/*
 * Turns rows of JSON values into CSV text that a spreadsheet shows without running cells as
 * formulas. Each value becomes text, gets an apostrophe if it could start a formula, and is then
 * quoted; cells and rows are joined afterwards, so commas and line breaks inside a value do no
 * harm.
 */
#include "app/core/elections/guarded_csv.h"

#include <QStringList>

namespace velmora::app::elections {

namespace {

// White space as scripting engines' regular expressions know it: the white-space and line
// terminator characters, the byte-order mark and every Unicode space separator.
bool isScriptSpace(QChar c) {
    switch (c.unicode()) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0xFEFF:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return c.category() == QChar::Separator_Space;
    }
}

bool isDangerous(const QString& text) {
    // These two must be tested before the loop, which would skip them as white space and let a tab
    // followed by plain letters through.
    if (text.startsWith(u'\t') || text.startsWith(u'\r'))
        return true;
    for (const QChar c : text) {
        if (isScriptSpace(c))
            continue;
        // The first character that is not white space decides: "  =1" is dangerous, "a=1" is not.
        return c == u'=' || c == u'+' || c == u'-' || c == u'@';
    }
    return false;
}

QString textOfValue(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return {};
    if (value.isString())
        return value.toString();
    return value.toVariant().toString();
}

} // namespace

QString guardedCsvCell(const QJsonValue& value) {
    QString text = textOfValue(value);
    // Numbers are treated like texts, so -5 is written as "'-5". The apostrophe has to go in
    // before the quotes so that it lands inside the cell.
    if (isDangerous(text))
        text.prepend(u'\'');
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QString guardedCsvText(const QList<QJsonArray>& rows) {
    QStringList lines;
    lines.reserve(rows.size());
    for (const QJsonArray& row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QJsonValue& value : row)
            cells.append(guardedCsvCell(value));
        lines.append(cells.join(u','));
    }
    return QChar(0xFEFF) + lines.join(QStringLiteral("\r\n"));
}

QByteArray guardedCsv(const QList<QJsonArray>& rows) {
    return guardedCsvText(rows).toUtf8();
}

} // namespace velmora::app::elections
