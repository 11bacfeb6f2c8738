/*
 * Opens a zip held in a byte array through QuaZip, sums the sizes its directory declares and
 * expands single entries with zlib. read() fetches the still compressed bytes of one entry,
 * inflates them block by block, charges each block to m_budget and compares the CRC at the end.
 * The budget only goes down, and a failed read gives nothing back, so an entry can be refused
 * because of what earlier reads used.
 */
#include "platform/documents/zip_archive.h"

#include <QBuffer>
#include <QScopeGuard>
#include <limits>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <zlib.h>

namespace velmora::documents {

// The buffer points at m_bytes and the QuaZip at the buffer, so the members must stay declared in
// this order: they are built top down and destroyed in reverse.
ZipArchive::ZipArchive(const QByteArray& bytes, quint64 expansionBudget)
    : m_bytes(bytes)
    , m_buffer(std::make_unique<QBuffer>(&m_bytes))
    , m_zip(std::make_unique<QuaZip>(m_buffer.get()))
    , m_budget(expansionBudget) {
    if (!m_zip->open(QuaZip::mdUnzip))
        throw DocumentReadError("not a zip archive");
}

ZipArchive::~ZipArchive() {
    m_zip->close();
}

quint64 ZipArchive::declaredUncompressedSize() const {
    constexpr quint64 most = std::numeric_limits<quint64>::max();
    quint64 total = 0;
    const QList<QuaZipFileInfo64> entries = m_zip->getFileInfoList64();
    if (m_zip->getZipError() != UNZ_OK)
        throw DocumentReadError("unreadable zip directory");
    // Compares with the room left instead of adding first, since the sum could wrap: with 5 left
    // below the maximum, an entry of 10 gives the maximum.
    for (const QuaZipFileInfo64& entry : entries)
        total = entry.uncompressedSize > most - total ? most : total + entry.uncompressedSize;
    return total;
}

quint64 ZipArchive::declaredUncompressedSize(const QByteArray& bytes) {
    // A budget of 0 is enough because summing the directory expands nothing.
    return ZipArchive(bytes, 0).declaredUncompressedSize();
}

bool ZipArchive::contains(const QString& name) const {
    return m_zip->setCurrentFile(name, QuaZip::csSensitive);
}

// Inflates the raw entry data ourselves: the sizes the directory declares are not trusted, the
// budget is what stops expansion.
QByteArray ZipArchive::read(const QString& name) {
    if (!m_zip->setCurrentFile(name, QuaZip::csSensitive))
        throw DocumentReadError("missing zip entry");
    QuaZipFileInfo64 info;
    if (!m_zip->getCurrentFileInfo(&info))
        throw DocumentReadError("unreadable zip entry");
    QuaZipFile file(m_zip.get());
    int method = 0;
    int level = 0;
    // The last argument asks for raw mode: reads return the bytes as they lie in the archive, and
    // method tells whether they are stored (0) or deflated.
    if (!file.open(QIODevice::ReadOnly, &method, &level, true))
        throw DocumentReadError("unreadable zip entry");
    if (method != 0 && method != Z_DEFLATED)
        throw DocumentReadError("unsupported zip compression");

    z_stream stream{};
    // Negative window bits select raw deflate, as zip entries carry no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw DocumentReadError("inflate unavailable");
    const auto cleanup = qScopeGuard([&stream] { inflateEnd(&stream); });
    QByteArray content;
    char input[64 * 1024];
    char output[64 * 1024];
    bool ended = false;
    auto append = [&](const char* data, quint64 count) {
        // Tested before subtracting because the unsigned budget would wrap: with 100 left, a block
        // of 60 leaves 40 and a second block of 60 throws.
        if (count > m_budget)
            throw ExpansionLimitError("zip expansion limit reached");
        m_budget -= count;
        content.append(data, qsizetype(count));
    };
    while (!ended) {
        const qint64 count = file.read(input, sizeof input);
        if (count < 0)
            throw DocumentReadError("damaged zip entry");
        if (count == 0)
            break;
        if (method == 0) {
            append(input, quint64(count));
            continue;
        }
        stream.next_in = reinterpret_cast<Bytef*>(input);
        stream.avail_in = uInt(count);
        // One input block may inflate to many output blocks, so it is fed until used up or the
        // stream ends.
        while (stream.avail_in > 0 && !ended) {
            stream.next_out = reinterpret_cast<Bytef*>(output);
            stream.avail_out = sizeof output;
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                throw DocumentReadError("damaged compressed data");
            append(output, sizeof output - stream.avail_out);
            ended = status == Z_STREAM_END;
            if (status == Z_BUF_ERROR && stream.avail_out != 0)
                break;
        }
    }
    // Whatever is still buffered in the inflater once all input is in.
    while (method != 0 && !ended) {
        stream.next_out = reinterpret_cast<Bytef*>(output);
        stream.avail_out = sizeof output;
        const int status = inflate(&stream, Z_FINISH);
        if (status != Z_STREAM_END && status != Z_OK && status != Z_BUF_ERROR)
            throw DocumentReadError("damaged compressed data");
        append(output, sizeof output - stream.avail_out);
        ended = status == Z_STREAM_END;
        // Output space left over without an end mark means the inflater lacks input; a full buffer
        // only calls for another round.
        if (!ended && stream.avail_out != 0)
            throw DocumentReadError("truncated compressed data");
    }
    file.close();
    if (quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()),
                      uInt(content.size()))) != info.crc)
        throw DocumentReadError("zip entry failed its checksum");
    return content;
}

} // namespace velmora::documents
