#pragma once

#include <QByteArray>
#include <QString>

namespace velmora::documents {

// Strict UTF-8: a malformed byte sequence throws a FormatError instead of being replaced.
// A leading byte-order mark is kept as U+FEFF.
QString decodeUtf8Strict(const QByteArray& bytes);

} // namespace velmora::documents
