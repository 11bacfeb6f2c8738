// NotificationService against the local backend: each user lists and marks only their own
// notifications, the newest 100 first; mark-all stamps every unread one; an operator gets none of
// the school updates a school publishes.
#include "app/core/communications/communications_service.h"
#include "app/core/notifications/notification_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::communications::AnnouncementDraft;
using app::communications::CommunicationsService;
using app::notifications::NotificationService;

// Checks whose notifications a client can read and mark, by seeding rows with direct SQL and then
// calling NotificationService through clients signed in as different people. This helper counts a
// user's rows whose read_at is still null straight from the table, so a marking call is judged by
// what was stored and not by what the service answers. The second test goes through
// CommunicationsService instead, because a school update only exists once an announcement has been
// created and then published.
int unread(const QString& userId) {
    return TestBackend::get()
        .sql(QStringLiteral("SELECT count(*) AS n FROM public.notifications WHERE user_id = "
                            "$1::uuid AND read_at IS "
                            "NULL"),
             {userId})
        .first()
        .toObject()
        .value(QStringLiteral("n"))
        .toVariant()
        .toInt();
}

TEST(NotificationServiceTest, EachUserReadsAndMarksOnlyTheirOwn) {
    const TestSchool school = TestSchool::create(QStringLiteral("Shea Basic"));
    const StaffAccount teacher =
        school.addStaff(QStringLiteral("teacher"), QStringLiteral("Ama Teacher"));
    // now() is the same for every row of one statement, so the n minutes taken off are what give
    // the rows an order: Note 1 is the newest and Note 105 the oldest. With 105 rows, five lie
    // beyond the 100 that list() returns.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.notifications (school_id, user_id, title, created_at) "
                       "SELECT $1::uuid, $2::uuid, 'Note ' || n, now() - n * interval '1 minute' "
                       "FROM generate_series(1, 105) n RETURNING id"),
        {school.id, teacher.userId});
    // One unread row of someone else, which has to outlast the teacher's mark-all further down.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.notifications (school_id, user_id, title) VALUES "
                       "($1::uuid, $2::uuid, 'For the admin') RETURNING id"),
        {school.id, school.admin.userId});
    NotificationService asTeacher(*teacher.client);
    const QJsonArray rows = runTask(asTeacher.list());
    ASSERT_EQ(rows.size(), 100);
    EXPECT_EQ(rows.first().toObject().value(QStringLiteral("title")), QStringLiteral("Note 1"));

    NotificationService asAdmin(*school.admin.client);
    // The administrator passes the id of a row that belongs to the teacher. Only the stored count
    // shows that the mark was ignored.
    runTask(asAdmin.markRead(rows.first().toObject().value(QStringLiteral("id")).toString()));
    EXPECT_EQ(unread(teacher.userId), 105) << "another user's mark changes nothing";
    runTask(asTeacher.markRead(rows.first().toObject().value(QStringLiteral("id")).toString()));
    EXPECT_EQ(unread(teacher.userId), 104);
    // At this point 104 rows are unread: 99 of the listed ones and the five that were never
    // listed. Marking only what list() returned would leave 5.
    runTask(asTeacher.markAllRead());
    EXPECT_EQ(unread(teacher.userId), 0) << "also the rows beyond the newest 100";
    EXPECT_EQ(unread(school.admin.userId), 1);

    auto signedOut = signedOutClient();
    NotificationService nobody(*signedOut);
    EXPECT_TRUE(runTask(nobody.list()).isEmpty());
    runTask(nobody.markAllRead());
}

TEST(NotificationServiceTest, AnOperatorHasNoSchoolUpdates) {
    const TestSchool school = TestSchool::create(QStringLiteral("Operator Basic"));
    CommunicationsService admin(*school.admin.client);
    AnnouncementDraft sportsDay;
    sportsDay.title = QStringLiteral("Sports day");
    sportsDay.message = QStringLiteral("Friday at 2 pm.");
    sportsDay.audienceType = QStringLiteral("all");
    runTask(admin.createAnnouncement(sportsDay));
    // The id is read back from the administrator's list; the school is new, so its first
    // announcement is the one just created.
    const QJsonObject drafted = runTask(admin.adminAnnouncements()).first().toObject();
    runTask(admin.publish(drafted.value(QStringLiteral("id")).toString()));
    // Without this count of 1, the operator's empty list at the end would prove nothing, as it
    // could also mean that publishing had failed.
    ASSERT_EQ(runTask(NotificationService(*school.admin.client).schoolUpdates()).size(), 1)
        << "the school's own staff get the update";

    const QString email = TestBackend::uniqueEmail(QStringLiteral("operator"));
    const QString operatorId =
        TestBackend::get().createUser(email, QStringLiteral("operator-pass-1"));
    // The row takes the id of the account created just above, and its school_id is null, so this
    // operator belongs to no school.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.school_users (id, school_id, role, full_name) VALUES "
                       "($1::uuid, null, 'platform_admin', 'Operator') RETURNING id"),
        {operatorId});
    auto client = signedInClient(email, QStringLiteral("operator-pass-1"));
    EXPECT_TRUE(runTask(NotificationService(*client).schoolUpdates()).isEmpty());
}

} // namespace
} // namespace velmora::test
