/*
 * Builds the whole CSV text in memory, passing each value through field(), then encodes it once as
 * UTF-8 behind the byte-order mark.
 */
#include "platform/documents/csv_writer.h"

namespace velmora::documents {

static bool looksLikeFormula(const QString& value) {
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    if (first != u'=' && first != u'+' && first != u'-' && first != u'@' && first != u'\t' &&
        first != u'\r')
        return false;
    // A signed number stays as it is: "-5" parses and is kept, while "-5+A1" does not and gets the
    // apostrophe.
    bool number = false;
    value.toDouble(&number);
    return !number;
}

static QString field(QString value) {
    // The apostrophe goes in before quoting so that it ends up inside the quotation marks: =A1,B1
    // becomes "'=A1,B1".
    if (looksLikeFormula(value))
        value.prepend(u'\'');
    if (value.contains(u',') || value.contains(u'"') || value.contains(u'\n') ||
        value.contains(u'\r'))
        return u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return value;
}

QByteArray CsvWriter::write(const QList<QStringList>& rows) {
    QString text;
    for (const QStringList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& value : row)
            fields.append(field(value));
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace velmora::documents
