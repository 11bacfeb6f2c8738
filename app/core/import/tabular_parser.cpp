/*
 * Splits CSV or TSV text into rows of trimmed cells, and turns such rows into records keyed by the
 * header row. TextParser walks the text once, gathering characters into a cell, cells into a row
 * and rows into the result, while two flags track where it stands in a quoted value. Building
 * records is a separate step that takes any rows, whatever they were read from. It checks the
 * headers and the width of every row before it makes the first record.
 */
#include "app/core/import/tabular_parser.h"

#include "platform/base/errors.h"

#include <QSet>

namespace velmora::app {

using velmora::FormatError;

QStringList TabularRecord::keys() const {
    QStringList result;
    result.reserve(m_fields.size());
    for (const auto& field : m_fields)
        result.append(field.first);
    return result;
}

// An empty cell and an absent key look the same here; contains tells them apart.
QString TabularRecord::value(const QString& key) const {
    for (const auto& field : m_fields)
        if (field.first == key)
            return field.second;
    return {};
}

bool TabularRecord::contains(const QString& key) const {
    for (const auto& field : m_fields)
        if (field.first == key)
            return true;
    return false;
}

// Unlike QChar::isSpace, this list also takes in the byte-order mark, U+FEFF.
bool TabularParser::isWhiteSpace(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0009 && u <= 0x000D) || u == 0x0020 || u == 0x0085 || u == 0x00A0 ||
           u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 ||
           u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

QString TabularParser::trim(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text.at(begin)))
        ++begin;
    while (end > begin && isWhiteSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// " Full Name " becomes "full_name"; two spaces between the words would give two underscores.
QString TabularParser::normaliseHeader(const QString& header) {
    return trim(header).toLower().replace(u' ', u'_');
}

namespace {

class TextParser {
public:
    explicit TextParser(const QString& text)
        : m_text(text) {
        // One tab before the first '\n', even inside quotes, makes the whole text tab-separated.
        // Otherwise the comma separates, and a tab further down is ordinary cell text.
        const qsizetype firstLineEnd = text.indexOf(u'\n');
        m_delimiter =
            QStringView(text).left(firstLineEnd < 0 ? text.size() : firstLineEnd).contains(u'\t')
                ? u'\t'
                : u',';
    }

    TabularRows run() {
        const qsizetype size = m_text.size();
        for (qsizetype i = 0; i < size; ++i) {
            const QChar c = m_text.at(i);
            if (c == u'"') {
                // Inside quotes a doubled quote stands for one literal quote: "a""b" gives a"b.
                // This must be tested before the closing case, or the first quote of the pair
                // would end the value.
                if (m_inQuotes && i + 1 < size && m_text.at(i + 1) == u'"') {
                    m_cell += u'"';
                    ++i;
                } else if (m_inQuotes) {
                    m_inQuotes = false;
                    // Stays set until the cell ends, so that only white space may follow the
                    // closing quote: "a" and a blank is accepted, "a"b is refused.
                    m_closedQuote = true;
                } else if (!TabularParser::trim(m_cell).isEmpty() || m_closedQuote) {
                    // Reached when a quote follows bare text, as in 12"x, or when a second quoted
                    // value begins in the same cell.
                    throw FormatError(
                        QStringLiteral("Quotation marks must surround the complete import value."));
                } else {
                    // White space typed before the opening quote is still in m_cell; endCell trims
                    // it off.
                    m_inQuotes = true;
                }
            } else if (c == m_delimiter && !m_inQuotes) {
                endCell();
            } else if ((c == u'\r' || c == u'\n') && !m_inQuotes) {
                // CR LF counts as one break, and a lone CR or LF ends a row as well. Inside quotes
                // these characters are part of the value.
                if (c == u'\r' && i + 1 < size && m_text.at(i + 1) == u'\n')
                    ++i;
                endRow();
            } else {
                if (m_closedQuote && !TabularParser::isWhiteSpace(c))
                    throw FormatError(
                        QStringLiteral("Unexpected text after a quoted import value."));
                m_cell += c;
            }
        }
        if (m_inQuotes)
            throw FormatError(QStringLiteral("An import value has an unclosed quotation mark."));
        // Closes a last row that has no line break after it. When the text did end with a break,
        // this makes an empty row, which endRow drops.
        endRow();
        if (m_rows.isEmpty())
            throw FormatError(QStringLiteral("Choose a file containing a header and data rows."));
        // A kept row has at least one cell, so after the check above both calls of first() are
        // valid. A byte-order mark at either end of the cell has already gone in endCell; this
        // removes the first one found further inside.
        QString& first = m_rows.first().first();
        const qsizetype mark = first.indexOf(QChar(0xFEFF));
        if (mark >= 0)
            first.remove(mark, 1);
        return m_rows;
    }

private:
    void endCell() {
        // Quoted values are trimmed too, so blanks just inside the quotes are lost.
        m_row.append(TabularParser::trim(m_cell));
        m_cell.clear();
        m_closedQuote = false;
    }

    // A row is kept as soon as one cell has text. Blank lines and lines of bare delimiters vanish,
    // so a row's position in the result is not its line number in the file.
    void endRow() {
        endCell();
        for (const QString& cell : std::as_const(m_row)) {
            if (!cell.isEmpty()) {
                m_rows.append(m_row);
                break;
            }
        }
        m_row.clear();
    }

    // Only a reference: the text must outlive the parser.
    const QString& m_text;
    QChar m_delimiter;
    QString m_cell;
    QStringList m_row;
    TabularRows m_rows;
    bool m_inQuotes = false;
    bool m_closedQuote = false;
};

} // namespace

TabularRows TabularParser::parse(const QString& text) {
    return TextParser(text).run();
}

QList<TabularRecord> TabularParser::records(const TabularRows& rows, const QStringList& required,
                                            const QStringList& allowed) {
    if (rows.size() < 2)
        throw FormatError(QStringLiteral("The file needs a header and at least one data row."));

    QStringList headers;
    for (const QString& cell : rows.first())
        headers.append(normaliseHeader(cell));
    // A repeated header makes the set smaller than the list: "Name" and "name" give one entry
    // against two headers.
    const QSet<QString> distinct(headers.begin(), headers.end());
    bool missingRequired = false;
    for (const QString& name : required)
        missingRequired = missingRequired || !distinct.contains(name);
    if (distinct.size() != headers.size() || missingRequired)
        throw FormatError(QStringLiteral("Use unique headers including: ") +
                          required.join(QStringLiteral(", ")) + u'.');
    // A blank header is checked like any other, so a column without a title is refused unless
    // allowed holds an empty name.
    for (const QString& header : std::as_const(headers))
        if (!allowed.contains(header))
            throw FormatError(QStringLiteral("Supported columns: ") +
                              allowed.join(QStringLiteral(", ")) + u'.');
    // Cells beyond the last header are tolerated while they are empty, as trailing delimiters
    // leave them.
    for (qsizetype r = 1; r < rows.size(); ++r)
        for (qsizetype c = headers.size(); c < rows.at(r).size(); ++c)
            if (!rows.at(r).at(c).isEmpty())
                throw FormatError(
                    QStringLiteral("A row contains extra values without matching column headers."));

    QList<TabularRecord> result;
    result.reserve(rows.size() - 1);
    for (qsizetype r = 1; r < rows.size(); ++r) {
        QList<std::pair<QString, QString>> fields;
        fields.reserve(headers.size());
        // value(c) gives an empty text past the end of a short row, where at(c) would be out of
        // range. Each record therefore has every header as a key.
        for (qsizetype c = 0; c < headers.size(); ++c)
            fields.append({headers.at(c), rows.at(r).value(c)});
        result.append(TabularRecord(std::move(fields)));
    }
    return result;
}

} // namespace velmora::app
