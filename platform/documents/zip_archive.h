#pragma once

#include "platform/documents/read_errors.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QBuffer;
class QuaZip;

namespace velmora::documents {

// A zip file held in memory. Entries are expanded in a streaming way against one budget shared
// by every read, so a file whose directory declares small sizes still cannot expand without bound.
class ZipArchive {
public:
    ZipArchive(const QByteArray& bytes, quint64 expansionBudget);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The sum of the uncompressed sizes the central directory declares, saturating at the
    // largest value instead of wrapping around.
    quint64 declaredUncompressedSize() const;

    bool contains(const QString& name) const;
    // Throws DocumentReadError when the entry is missing or damaged, ExpansionLimitError when the
    // budget runs out.
    QByteArray read(const QString& name);

    // Only the directory's declared total, without opening anything else.
    static quint64 declaredUncompressedSize(const QByteArray& bytes);

private:
    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QuaZip> m_zip;
    quint64 m_budget;
};

} // namespace velmora::documents
