// What the teachers page shows of an invitation: its state and expiry.
#include "app/core/staff/teacher_rules.h"
#include "app/features/teachers/invitation_status.h"

#include <gtest/gtest.h>

using namespace velmora::app;

// Runs a table of invitations through the status and the expiry line at one fixed moment, where
// the first state that holds wins: accepted, expired, e-mail failed, then pending.
TEST(TeacherRules, AnInvitationShowsTheFirstStateThatHolds) {
    // A fixed moment keeps the cases from ageing: an expiry at 23:00 on 9 March is 13 hours past,
    // one on 20 March is still ahead.
    const QDateTime now = QDateTime::fromString("2026-03-10T12:00:00Z", Qt::ISODate);
    struct Case {
        const char* name;
        QJsonObject invitation;
        const char* status;
        const char* expires;
    };
    const QList<Case> cases = {
        {"accepted after its expiry",
         {{"accepted_at", "2026-03-01T08:00:00Z"}, {"expires_at", "2026-03-02T08:00:00Z"}},
         "Accepted",
         "Expires 02/03/2026"},
        {"expired with a failed e-mail",
         {{"expires_at", "2026-03-09T23:00:00Z"}, {"email_sent", false}},
         "Expired",
         "Expires 09/03/2026"},
        {"e-mail failed",
         {{"expires_at", "2026-03-20T08:00:00Z"}, {"email_sent", false}},
         "Email failed",
         "Expires 20/03/2026"},
        {"no e-mail flag is no failure",
         {{"expires_at", "2026-03-20T08:00:00Z"}},
         "Pending",
         "Expires 20/03/2026"},
        // The calendar date of the instant as written, not moved into another time zone.
        {"an offset of its own",
         {{"expires_at", "2026-03-20T23:30:00-05:00"}, {"email_sent", true}},
         "Pending",
         "Expires 20/03/2026"},
        {"no expiry", {{"email_sent", true}}, "Pending", ""},
        {"an expiry that does not parse", {{"expires_at", "soon"}}, "Pending", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(invitationStatus(c.invitation, now).text, QString(c.status));
        // The expiry line takes no current time, so an accepted or expired invitation keeps its
        // date. 23:30 at -05:00 is already 21 March in UTC, yet the line says 20/03/2026. A
        // missing or unreadable expiry gives an empty line.
        EXPECT_EQ(staff::teacher_rules::expiresLine(c.invitation), QString(c.expires));
    }
}
