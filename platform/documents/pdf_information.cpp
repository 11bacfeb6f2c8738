/*
 * Adds one entry to the information dictionary of a finished PDF by appending to the file.
 * withInformationEntry() follows the Info reference of the last trailer to its object, copies the
 * entries found there and writes the object again under the same number. If the trailer, the
 * reference, the old offset or the object is not found, the input comes back unchanged.
 */
#include "platform/documents/pdf_information.h"

#include <QRegularExpression>

namespace velmora::documents {

namespace {

// A PDF text string that no byte of needs escaping: UTF-16BE after its byte order mark, written
// in hexadecimal.
QByteArray textString(const QString& value) {
    // Each UTF-16 unit takes four digits: the letter A becomes 0041, and a character beyond the
    // basic plane becomes its two surrogates.
    QByteArray hex("<FEFF");
    for (const QChar unit : value)
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// The entries of the dictionary that opens at or after from and closes last before until.
QByteArray dictionaryEntries(const QByteArray& pdf, qsizetype from, qsizetype until) {
    const qsizetype open = pdf.indexOf("<<", from);
    const qsizetype close = pdf.lastIndexOf(">>", until);
    // A missing end gives -1, which this test also catches.
    if (open < 0 || close < open + 2)
        return {};
    return pdf.mid(open + 2, close - open - 2);
}

} // namespace

QByteArray withInformationEntry(const QByteArray& pdf, const QByteArray& key,
                                const QString& value) {
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startXrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startXrefAt < trailerAt)
        return pdf;
    QByteArray trailer = dictionaryEntries(pdf, trailerAt, startXrefAt);
    const auto info = QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+(\\d+)\\s+R"))
                          .match(QString::fromLatin1(trailer));
    const auto previous = QRegularExpression(QStringLiteral("^startxref\\s+(\\d+)"))
                              .match(QString::fromLatin1(pdf.mid(startXrefAt)));
    if (!info.hasMatch() || !previous.hasMatch())
        return pdf;
    const QByteArray number = info.captured(1).toLatin1();
    const QByteArray generation = info.captured(2).toLatin1();
    // The leading line feed keeps a search for object 2 from matching the tail of object 12.
    const qsizetype objectAt = pdf.indexOf('\n' + number + ' ' + generation + " obj");
    const qsizetype objectEnd = objectAt < 0 ? -1 : pdf.indexOf("endobj", objectAt);
    if (objectEnd < 0)
        return pdf;
    const QByteArray entries = dictionaryEntries(pdf, objectAt, objectEnd);
    // The trailer of this update points back at the cross-reference section before it.
    trailer = QString::fromLatin1(trailer)
                  .remove(QRegularExpression(QStringLiteral("/Prev\\s+\\d+")))
                  .toLatin1();

    QByteArray updated = pdf;
    if (!updated.endsWith('\n'))
        updated += '\n';
    // Offsets count bytes from the start of the file, so each is taken just before its part is
    // appended.
    const qsizetype newObjectAt = updated.size();
    updated += number + ' ' + generation + " obj\n<<" + entries + '/' + key + ' ' +
               textString(value) + "\n>>\nendobj\n";
    const qsizetype xrefAt = updated.size();
    // An entry must be exactly 20 bytes long, hence the padding: offset 1234 is written as
    // 0000001234.
    updated += "xref\n" + number + " 1\n" +
               QByteArray::number(newObjectAt).rightJustified(10, '0') + ' ' +
               generation.rightJustified(5, '0') + " n \n";
    // The other trailer entries carry over, and Size stays valid because no new object number is
    // used.
    updated += "trailer\n<<" + trailer + "/Prev " + previous.captured(1).toLatin1() +
               "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return updated;
}

} // namespace velmora::documents
