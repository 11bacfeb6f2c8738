#include "app/core/communications/sms_message.h"

#include <QRegularExpression>

namespace velmora::app::communications {

bool containsLink(const QString& text) {
    // Static, so the pattern is built once and reused by later calls.
    static const QRegularExpression link(QStringLiteral("https?://"),
                                         QRegularExpression::CaseInsensitiveOption);
    return link.match(text).hasMatch();
}

} // namespace velmora::app::communications
