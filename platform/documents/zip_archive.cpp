#include "platform/documents/zip_archive.h"

#include <QBuffer>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <limits>

namespace velmora::documents {

ZipArchive::ZipArchive(const QByteArray& bytes, quint64 expansionBudget)
    : m_bytes(bytes)
    , m_buffer(std::make_unique<QBuffer>(&m_bytes))
    , m_zip(std::make_unique<QuaZip>(m_buffer.get()))
    , m_budget(expansionBudget) {
    if (!m_zip->open(QuaZip::mdUnzip))
        throw DocumentReadError("not a zip archive");
}

ZipArchive::~ZipArchive() { m_zip->close(); }

quint64 ZipArchive::declaredUncompressedSize() const {
    constexpr quint64 most = std::numeric_limits<quint64>::max();
    quint64 total = 0;
    const QList<QuaZipFileInfo64> entries = m_zip->getFileInfoList64();
    if (m_zip->getZipError() != UNZ_OK)
        throw DocumentReadError("unreadable zip directory");
    for (const QuaZipFileInfo64& entry : entries)
        total = entry.uncompressedSize > most - total ? most : total + entry.uncompressedSize;
    return total;
}

quint64 ZipArchive::declaredUncompressedSize(const QByteArray& bytes) {
    return ZipArchive(bytes, 0).declaredUncompressedSize();
}

bool ZipArchive::contains(const QString& name) const {
    return m_zip->setCurrentFile(name, QuaZip::csSensitive);
}

QByteArray ZipArchive::read(const QString& name) {
    if (!m_zip->setCurrentFile(name, QuaZip::csSensitive))
        throw DocumentReadError("missing zip entry");
    QuaZipFile file(m_zip.get());
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentReadError("unreadable zip entry");
    QByteArray content;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 count = file.read(chunk, sizeof chunk);
        if (count < 0)
            throw DocumentReadError("damaged zip entry");
        if (count == 0)
            break;
        if (quint64(count) > m_budget)
            throw ExpansionLimitError("zip expansion limit reached");
        m_budget -= quint64(count);
        content.append(chunk, count);
    }
    file.close();
    if (file.getZipError() != UNZ_OK)
        throw DocumentReadError("zip entry failed its checksum");
    return content;
}

} // namespace velmora::documents
