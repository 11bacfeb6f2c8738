#pragma once

#include "app/theme/styles.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace velmora::app {

// An invitation's state as drawn: its words, colour and icon.
struct InvitationStatus {
    QString text;
    theme::Tone tone;
    QString icon;
};
InvitationStatus invitationStatus(const QJsonObject& invitation, const QDateTime& now);

} // namespace velmora::app
