#pragma once

#include <QByteArray>
#include <QString>

namespace velmora::documents {

// A finished PDF whose document information dictionary also holds key (a name such as "Author")
// with value. The dictionary is written anew as an incremental update (the object again, then a
// cross-reference section and a trailer of its own after the end of the file), so nothing written
// before moves. A PDF without a document information dictionary comes back as it was.
QByteArray withInformationEntry(const QByteArray& pdf, const QByteArray& key, const QString& value);

} // namespace velmora::documents
