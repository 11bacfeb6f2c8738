/*
 * Makes the random verifier for a sign-in and derives from it the challenge that can be sent
 * ahead.
 */
#include "platform/backend/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace velmora::backend::pkce {

static constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QString newVerifier() {
    // 48 bytes are exactly twelve quint32 words, so fillRange leaves none unset; they encode to 64
    // characters without padding.
    QByteArray bytes(48, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / sizeof(quint32));
    return QString::fromLatin1(bytes.toBase64(base64Url));
}

// Hashes the verifier's encoded text, not the random bytes behind it.
QString challengeFor(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(base64Url));
}

} // namespace velmora::backend::pkce
