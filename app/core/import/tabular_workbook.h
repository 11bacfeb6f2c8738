#pragma once

#include "app/core/import/tabular_parser.h"

#include <QByteArray>
#include <QString>

namespace velmora::app {

// Turns the bytes of a chosen file into rows: XLSX workbooks by their one populated sheet,
// everything else as UTF-8 CSV or TSV text.
class TabularWorkbook {
public:
    TabularWorkbook() = delete;

    static constexpr qint64 maxFileBytes = 5242880;
    static constexpr quint64 maxExpandedBytes = 20971520;

    static TabularRows decode(const QByteArray& bytes, const QString& extension);
};

} // namespace velmora::app
