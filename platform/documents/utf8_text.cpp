/*
 * Turns bytes into text and refuses malformed input, so callers never get text with replacement
 * characters.
 */
#include "platform/documents/utf8_text.h"

#include "platform/base/errors.h"

#include <QStringDecoder>

namespace velmora::documents {

QString decodeUtf8Strict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // The QString type forces the lazy conversion here; hasError() would otherwise be asked too
    // early.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw velmora::FormatError(QStringLiteral(
            "The file is not valid UTF-8 text. Save it as UTF-8 CSV and try again."));
    return text;
}

} // namespace velmora::documents
