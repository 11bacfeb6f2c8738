// CommunicationsService against the local backend: the announcement life cycle and the school
// update it makes, who may change announcements, and a class SMS preview and send, retried with
// its request key without a second send.
#include "app/core/common/request_key.h"
#include "app/core/communications/communications_service.h"
#include "app/core/notifications/notification_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::communications::AnnouncementDraft;
using app::communications::CommunicationsService;

// Gives the single value of a one-column query as text, so a count of 1 is compared as "1". No row
// gives an empty string. Select one column only: a QJsonObject keeps its keys sorted, so with
// several columns begin() would be the first by name, not the first selected.
QString scalar(const char* statement, const QStringList& params) {
    const QJsonArray rows = TestBackend::get().sql(QString::fromLatin1(statement), params);
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().begin().value().toVariant().toString();
}

// The title is padded with spaces on purpose. The tests later expect it without them, so they also
// check that the service trims what it stores.
AnnouncementDraft draft(const QString& title, const QString& audience = QStringLiteral("all")) {
    AnnouncementDraft made;
    made.title = QStringLiteral("  ") + title + QStringLiteral(" ");
    made.message = QStringLiteral("Friday at 2 pm.");
    made.audienceType = audience;
    return made;
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the content.
QStringList titlesOf(const QJsonArray& rows) {
    QStringList titles;
    for (const QJsonValue& row : rows)
        titles << row.toObject().value(QStringLiteral("title")).toString();
    return titles;
}

TEST(CommunicationsServiceTest, AnAnnouncementIsDraftedPublishedOnceAndArchived) {
    const TestSchool school = TestSchool::create(QStringLiteral("Baobab Basic"));
    const StaffAccount teacher =
        school.addStaff(QStringLiteral("teacher"), QStringLiteral("Ama Teacher"));
    const QString basic7 = school.addClass(QStringLiteral("Basic 7"), 7);
    const QString learner = school.addStudent(QStringLiteral("Esi Owusu"));
    CommunicationsService admin(*school.admin.client);

    // A class announcement that carries every optional value, so that one row can show which of
    // them are kept.
    AnnouncementDraft forClass = draft(QStringLiteral("Parent meeting"), QStringLiteral("class"));
    forClass.classId = basic7;
    forClass.learnerId = learner; // not kept for a class announcement
    // The zone is one hour ahead of UTC, so 17:00 there must come back as 16:00 UTC. Storing the
    // local time without its offset would show up as 17:00.
    forClass.expiresAt = QDateTime(QDate(2026, 12, 18), QTime(17, 0), QTimeZone(3600));
    runTask(admin.createAnnouncement(forClass));
    runTask(admin.createAnnouncement(draft(QStringLiteral("Sports day"))));
    const QJsonArray rows = runTask(admin.adminAnnouncements());
    // The announcement created last comes first. The test stops here if the list differs, because
    // the code below picks the two rows by their position.
    ASSERT_EQ(titlesOf(rows), (QStringList{"Sports day", "Parent meeting"}));
    const QJsonObject meeting = rows.at(1).toObject();
    EXPECT_EQ(meeting.value(QStringLiteral("target_class_id")).toString(), basic7);
    EXPECT_TRUE(meeting.value(QStringLiteral("target_student_id")).isNull());
    EXPECT_EQ(
        QDateTime::fromString(meeting.value(QStringLiteral("expires_at")).toString(), Qt::ISODate),
        QDateTime(QDate(2026, 12, 18), QTime(16, 0), Qt::UTC));
    // The row brings the name of its class along as a nested object, so a list can show it without
    // a second read.
    EXPECT_EQ(meeting.value(QStringLiteral("classes")).toObject().value(QStringLiteral("name")),
              QStringLiteral("Basic 7"));
    const QString meetingId = meeting.value(QStringLiteral("id")).toString();
    const QString sportsId = rows.at(0).toObject().value(QStringLiteral("id")).toString();

    // A teacher and another school's administrator change nothing, called directly by id.
    CommunicationsService asTeacher(*teacher.client);
    // Only the fact of a failure is checked here, not its wording. The publish calls below do have
    // a fixed sentence: a caller who may not change the row is told that it could not be found.
    EXPECT_NE(failureOf(asTeacher.createAnnouncement(draft(QStringLiteral("Teacher news")))),
              QString());
    const QString missing = QStringLiteral("This announcement could not be found.");
    EXPECT_EQ(failureOf(asTeacher.publish(meetingId)), missing);
    const TestSchool other = TestSchool::create(QStringLiteral("Other Basic"));
    CommunicationsService otherAdmin(*other.admin.client);
    EXPECT_EQ(failureOf(otherAdmin.publish(meetingId)), missing);
    // Deleting a draft that is out of reach raises no error, so the status is read directly from
    // the table afterwards. "draft" shows that neither the two refused publishes nor this delete
    // touched the row.
    runTask(otherAdmin.deleteDraft(meetingId));
    EXPECT_EQ(
        scalar("SELECT status FROM public.school_announcements WHERE id = $1::uuid", {meetingId}),
        QStringLiteral("draft"));

    runTask(admin.publish(meetingId));
    // Read through the teacher's client, to see what staff receive rather than what the
    // administrator can list. "Sports day" is still a draft and must not appear.
    const QJsonArray feed =
        runTask(app::notifications::NotificationService(*teacher.client).schoolUpdates());
    ASSERT_EQ(titlesOf(feed), QStringList{QStringLiteral("Parent meeting")})
        << "one school update that the staff feed returns";
    EXPECT_EQ(titlesOf(runTask(app::notifications::NotificationService(*teacher.client).list())),
              QStringList{QStringLiteral("Parent meeting")});

    runTask(admin.deleteDraft(meetingId)); // no longer a draft: stays, without an error
    runTask(admin.archive(meetingId));
    runTask(admin.deleteDraft(sportsId));
    // Archiving keeps the announcement in the administrator's list, while the deleted draft of the
    // sports day is gone from it.
    EXPECT_EQ(titlesOf(runTask(admin.adminAnnouncements())),
              QStringList{QStringLiteral("Parent meeting")});
    EXPECT_EQ(
        scalar("SELECT status FROM public.school_announcements WHERE id = $1::uuid", {meetingId}),
        QStringLiteral("archived"));
    // One publish makes one notice. The refused publishes, the archiving and the deletes must not
    // have added another.
    EXPECT_EQ(
        scalar("SELECT count(*) FROM velmora_private.device_notices WHERE school_id = $1::uuid",
               {school.id}),
        QStringLiteral("1"));
}

TEST(CommunicationsServiceTest, AClassSmsIsPreviewedThenSentOnceForItsRequestKey) {
    const TestSchool school = TestSchool::create(QStringLiteral("Acacia Basic"));
    const QString year = school.addYear(QStringLiteral("2026/2027"));
    // The new year is marked as the current one; the learners are enrolled in it below.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.academic_years SET is_current = true WHERE id = $1::uuid "
                       "RETURNING id"),
        {year});
    const QString basic7 = school.addClass(QStringLiteral("Basic 7"), 7);
    // Three guardians of Basic 7 learners, two of them sharing a number, and one without consent.
    const char* guardians[][3] = {{"Esi Owusu", "0244123456", "true"},
                                  {"Kojo Owusu", "024 412 3456", "true"},
                                  {"Yaa Mensah", "0201234567", "true"},
                                  {"Abena Boateng", "0551234567", "false"}};
    // Each entry gives a learner, and a guardian of the same name with a phone number and a
    // consent flag. The enrolment puts the learner in the class, and the last insert links the
    // guardian to the learner; together they form the path from a class to the numbers to write
    // to.
    for (const auto& guardian : guardians) {
        const QString learner = school.addStudent(QString::fromLatin1(guardian[0]));
        TestBackend::get().sql(
            QStringLiteral(
                "INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                "academic_year_id) VALUES ($4::uuid, $1::uuid, $2::uuid, $3::uuid) RETURNING id"),
            {learner, basic7, year, school.id});
        const QString access =
            scalar("INSERT INTO public.portal_access (school_id, email, full_name, role, status, "
                   "phone, sms_opt_in) VALUES "
                   "($1::uuid, lower(replace($2, ' ', '.')) || '@guardian.test', $2, 'guardian', "
                   "'active', $3, $4::boolean) "
                   "RETURNING id",
                   {school.id, QString::fromLatin1(guardian[0]), QString::fromLatin1(guardian[1]),
                    QString::fromLatin1(guardian[2])});
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.portal_access_students (portal_access_id, "
                           "student_id) VALUES ($1::uuid, $2::uuid) RETURNING student_id"),
            {access, learner});
    }
    CommunicationsService admin(*school.admin.client);
    const QString message = QStringLiteral("School closes at noon on Friday.");
    const QJsonObject preview = runTask(admin.previewBulkSms(basic7, message));
    // Of the four guardians, Esi's and Kojo's numbers are the same once the spaces are dropped and
    // count as one, Yaa's is the second, and Abena's is left out for lack of consent. The message
    // is short enough for one unit each, hence 2 * 1 = 2 units.
    EXPECT_EQ(preview.value(QStringLiteral("eligible")).toInt(), 2)
        << "a shared number counts once";
    EXPECT_EQ(preview.value(QStringLiteral("estimatedSmsUnits")).toInt(), 2);
    // The text is already checked at the preview, so a message with a link is refused before
    // anything is sent.
    EXPECT_EQ(failureOf(admin.previewBulkSms(basic7, QStringLiteral("See https://example.test"))),
              QStringLiteral("SMS messages cannot contain links."));

    // Made once and used for both sends: the repeated key is what marks the second call as a retry
    // of the first.
    const QString key = app::newRequestKey();
    const QJsonObject sent = runTask(admin.sendBulkSms(basic7, message, key));
    EXPECT_EQ(sent.value(QStringLiteral("submitted")).toInt(), 2);
    // The whole reply is compared, not just the number submitted. An equal reply alone would not
    // rule out a second delivery, so the outbox is counted as well.
    const QJsonObject again = runTask(admin.sendBulkSms(basic7, message, key));
    EXPECT_EQ(again, sent) << "the retry answers the stored reply";
    EXPECT_EQ(scalar("SELECT count(*) FROM velmora_private.sms_outbox WHERE school_id = $1::uuid",
                     {school.id}),
              QStringLiteral("2"))
        << "and sends nothing twice";
    // Without a class the send goes to the whole school. All the learners are in Basic 7, so the
    // same two numbers are reached and the outbox grows from 2 to 4. The text is unchanged, which
    // shows that the key, not the content, decides what counts as a repeat.
    runTask(admin.sendBulkSms(std::nullopt, message, app::newRequestKey()));
    EXPECT_EQ(scalar("SELECT count(*) FROM velmora_private.sms_outbox WHERE school_id = $1::uuid",
                     {school.id}),
              QStringLiteral("4"))
        << "a new send to every class takes a new key";
}

} // namespace
} // namespace velmora::test
