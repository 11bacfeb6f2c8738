#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace velmora::documents {

// Comma-separated text for spreadsheets: UTF-8 with a byte-order mark (so spreadsheet programs
// read non-Latin letters correctly), CR LF line ends, values quoted when they hold a comma,
// quotation mark or line break. A value that a spreadsheet would run as a formula (starting
// with =, +, -, @, tab or CR and not a plain number) gets a leading apostrophe.
class CsvWriter {
public:
    static QByteArray write(const QList<QStringList>& rows);
};

} // namespace velmora::documents
