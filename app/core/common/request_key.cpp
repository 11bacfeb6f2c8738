/*
 * Makes random request keys, holds one per attempt and tells which failures leave an attempt open.
 * After such a failure, keyFor with unchanged target and content returns the same key; settle
 * empties it, so the next keyFor draws a new one.
 */
#include "app/core/common/request_key.h"

#include "platform/base/errors.h"

#include <QRandomGenerator>
#include <QUuid>
#include <array>

namespace velmora::app {

QString newRequestKey() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    // Only the high four bits are replaced: 0xab becomes 0x4b.
    bytes[6] = char((quint8(bytes[6]) & 0x0f) | 0x40); // version 4
    bytes[8] = char((quint8(bytes[8]) & 0x3f) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

QString RequestAttempt::keyFor(const QString& target, const QString& content) {
    if (m_key.isEmpty() || target != m_target || content != m_content) {
        m_key = newRequestKey();
        m_target = target;
        m_content = content;
    }
    return m_key;
}

bool isUnsettledSendFailure(const std::exception& error) {
    if (dynamic_cast<const NetworkError*>(&error) || dynamic_cast<const TimeoutError*>(&error))
        return true;
    // A function's reply below 500 settles the attempt, as does any other kind of exception.
    const auto* function = dynamic_cast<const FunctionError*>(&error);
    return function && function->status() >= 500;
}

} // namespace velmora::app
