#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace velmora::app {

// Rows of trimmed text cells; no row consists of empty cells only.
using TabularRows = QList<QStringList>;

// One data row keyed by the file's normalised headers, in the file's column order.
class TabularRecord {
public:
    TabularRecord() = default;
    explicit TabularRecord(QList<std::pair<QString, QString>> fields)
        : m_fields(std::move(fields)) {}

    const QList<std::pair<QString, QString>>& fields() const { return m_fields; }
    QStringList keys() const;
    // The text under key; empty when the record has no such key.
    QString value(const QString& key) const;
    bool contains(const QString& key) const;
    bool operator==(const TabularRecord&) const = default;

private:
    QList<std::pair<QString, QString>> m_fields;
};

// Quote-aware CSV/TSV parsing and record building for imported spreadsheets. Every rejection
// is a FormatError carrying the sentence the user reads.
class TabularParser {
public:
    TabularParser() = delete;

    static TabularRows parse(const QString& text);
    static QList<TabularRecord> records(const TabularRows& rows, const QStringList& required,
                                        const QStringList& allowed);

    // Removes the import white space (ASCII controls 9-13, spaces of every width, line and
    // paragraph separators and the byte-order mark) from both ends.
    static QString trim(const QString& text);
    static bool isWhiteSpace(QChar c);
    // Trimmed, lower-cased, each space replaced by "_".
    static QString normaliseHeader(const QString& header);
};

} // namespace velmora::app
