/*
 * Turns the state that the teacher rules work out for an invitation at a given time into the
 * words, colour and icon to draw.
 */
#include "app/features/teachers/invitation_status.h"

#include "app/core/staff/teacher_rules.h"

namespace velmora::app {

InvitationStatus invitationStatus(const QJsonObject& invitation, const QDateTime& now) {
    switch (staff::teacher_rules::invitationState(invitation, now)) {
    case staff::teacher_rules::InvitationState::Accepted:
        return {QStringLiteral("Accepted"), theme::Tone::Success, QStringLiteral("check_circle")};
    case staff::teacher_rules::InvitationState::Expired:
        return {QStringLiteral("Expired"), theme::Tone::Secondary, QStringLiteral("schedule")};
    case staff::teacher_rules::InvitationState::EmailFailed:
        return {QStringLiteral("Email failed"), theme::Tone::Error, QStringLiteral("error")};
    case staff::teacher_rules::InvitationState::Pending:
        // Pending leaves the switch and shares the return below, which also gives a result for a
        // value outside the listed cases.
        break;
    }
    return {QStringLiteral("Pending"), theme::Tone::Warning, QStringLiteral("hourglass_empty")};
}

} // namespace velmora::app
