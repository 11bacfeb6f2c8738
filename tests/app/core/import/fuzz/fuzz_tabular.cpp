// Feeds arbitrary bytes to the import decoders: the first byte picks CSV/TSV text or an XLSX
// workbook. Refusals are FormatErrors; anything else escaping, a crash, a hang or runaway
// memory is a finding.
#include "app/core/import/tabular_parser.h"
#include "app/core/import/tabular_workbook.h"
#include "platform/base/errors.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString extension = data[0] % 2 ? QStringLiteral("xlsx") : QStringLiteral("csv");
    try {
        const auto rows = velmora::app::TabularWorkbook::decode(bytes, extension);
        velmora::app::TabularParser::records(
            rows, {QStringLiteral("student_code")},
            {QStringLiteral("student_code"), QStringLiteral("score")});
    } catch (const velmora::FormatError&) {
    }
    return 0;
}
