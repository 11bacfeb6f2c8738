#pragma once

#include <QString>

namespace velmora::test {

// The text of a PDF as pdftotext reads it (layout kept), or empty when it cannot be read.
QString pdfText(const QString& path);
// The page count pdfinfo reports, or -1.
int pdfPageCount(const QString& path);

} // namespace velmora::test
