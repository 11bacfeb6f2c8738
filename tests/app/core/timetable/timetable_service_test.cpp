// TimetableService against the local backend: what each role reads, the order of periods, the
// term filter, rooms, the database's refusals as the service passes them on, another school's
// periods, and the lesson reminder settings.
#include "app/core/timetable/timetable_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"
#include "tests/support/timetable_school.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::timetable::PeriodValues;
using app::timetable::TimetableService;

// The service's answer to each write made without a session. Reads return empty lists or defaults
// instead.
const QString kNoProfile = QStringLiteral("Your school profile could not be found.");

// An empty array gives an empty id, because the first value is then undefined and converts to an
// empty object. Callers must make sure that a row exists.
QString firstId(const QJsonArray& rows) {
    return rows.first().toObject().value(QStringLiteral("id")).toString();
}

// Shortens each period to its weekday and start, such as "1 08:00", and keeps the order read, so a
// comparison covers both the filter and the sorting.
QStringList periodSlots(const QJsonArray& rows) {
    QStringList list;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        list << QStringLiteral("%1 %2")
                    .arg(row.value(QStringLiteral("weekday")).toInt())
                    .arg(row.value(QStringLiteral("start_time")).toString().left(5));
    }
    return list;
}

TEST(TimetableServiceSignedOut, ReadsNothingAndRefusesWrites) {
    auto client = signedOutClient();
    TimetableService service(*client);
    // The year id is well formed but invented, so the empty list does not come from a malformed
    // id.
    EXPECT_TRUE(
        runTask(service.entries(QStringLiteral("00000000-0000-4000-8000-000000000000"))).isEmpty());
    EXPECT_TRUE(runTask(service.teachers()).isEmpty());
    EXPECT_TRUE(runTask(service.subjects()).isEmpty());
    EXPECT_TRUE(runTask(service.classes()).isEmpty());
    EXPECT_TRUE(runTask(service.academicYears()).isEmpty());
    // Settings cannot be an empty list, so a signed-out reader gets the same defaults as a school
    // without a row.
    const app::timetable::ReminderSettings settings = runTask(service.reminderSettings());
    EXPECT_TRUE(settings.enabled);
    EXPECT_EQ(settings.minutesBefore, 10);
    EXPECT_EQ(settings.timezone, QStringLiteral("Africa/Accra"));
    // The values are empty and the id is no real one, yet the profile message comes back: the
    // missing profile is reported before either is judged.
    EXPECT_EQ(failureOf(service.create(PeriodValues())), kNoProfile);
    EXPECT_EQ(failureOf(service.update(QStringLiteral("x"), PeriodValues())), kNoProfile);
    EXPECT_EQ(failureOf(service.remove(QStringLiteral("x"))), kNoProfile);
}

TEST(TimetableServiceTest, EachRoleReadsItsPeriodsLatestFirstWithinTheTerm) {
    const TimetableSchool fixture = TimetableSchool::create();
    TimetableService admin(*fixture.school.admin.client);
    const QString teacher = fixture.teacher.userId;
    // No term is given, so this period runs the whole year and should appear under each term's
    // filter.
    PeriodValues monday = fixture.period(teacher, fixture.basic7, 1, "08:00:00", "08:45:00");
    // The spaces must not reach the stored room: it is read back below as "Room 4".
    monday.room = QStringLiteral("  Room 4 ");
    runTask(admin.create(monday));
    runTask(admin.create(
        fixture.period(teacher, fixture.basic7, 1, "10:00:00", "10:45:00", fixture.term1)));
    PeriodValues tuesday =
        fixture.period(teacher, fixture.basic8, 2, "08:00:00", "08:45:00", fixture.term2);
    // A room made only of spaces is stored as null and not as an empty text, which the rooms check
    // below shows as "-".
    tuesday.room = QStringLiteral("   ");
    runTask(admin.create(tuesday));
    // A draft period for the same teacher: the administrator should see it, the teacher should
    // not.
    runTask(admin.create(
        fixture.period(teacher, fixture.basic8, 3, "08:00:00", "08:45:00", std::nullopt, "draft")));
    runTask(admin.create(
        fixture.period(fixture.classTeacher.userId, fixture.basic8, 4, "09:00:00", "09:45:00")));

    // The later weekday comes first and, within a day, the later start: on Monday 10:00 stands
    // before 08:00.
    EXPECT_EQ(periodSlots(runTask(admin.entries(fixture.year))),
              (QStringList{"4 09:00", "3 08:00", "2 08:00", "1 10:00", "1 08:00"}));
    // Only Tuesday's period drops out, since it belongs to term 2. The periods without a term stay
    // next to the one of term 1.
    EXPECT_EQ(periodSlots(runTask(admin.entries(fixture.year, fixture.term1))),
              (QStringList{"4 09:00", "3 08:00", "1 10:00", "1 08:00"}))
        << "a term shows its own periods and the whole year's";

    TimetableService asTeacher(*fixture.teacher.client);
    const QJsonArray own = runTask(asTeacher.entries(fixture.year));
    // Wednesday's draft and the class teacher's Thursday period are both missing, though the call
    // names no teacher: the result depends on who is signed in.
    EXPECT_EQ(periodSlots(own), (QStringList{"2 08:00", "1 10:00", "1 08:00"}))
        << "own published periods only";
    QStringList rooms;
    for (const QJsonValue& row : own)
        rooms << (row.toObject().value(QStringLiteral("room")).isNull()
                      ? QStringLiteral("-")
                      : row.toObject().value(QStringLiteral("room")).toString());
    // Rows come latest first, so the list reads Tuesday's blank room, Monday 10:00 with none set,
    // then Monday 08:00 with its trimmed name.
    EXPECT_EQ(rooms, (QStringList{"-", "-", "Room 4"}));
    // Each period carries its subject as a nested row, so the name can be shown without a second
    // read.
    EXPECT_EQ(own.last()
                  .toObject()
                  .value(QStringLiteral("subjects"))
                  .toObject()
                  .value(QStringLiteral("name")),
              QStringLiteral("Mathematics"));
    TimetableService asClassTeacher(*fixture.classTeacher.client);
    EXPECT_EQ(periodSlots(runTask(asClassTeacher.entries(fixture.year))), QStringList{"4 09:00"});

    EXPECT_EQ(runTask(admin.teachers()).size(), 2) << "administrators are not offered as teachers";
    // The terms come nested in their year, so one read supplies both choices.
    EXPECT_EQ(runTask(admin.academicYears())
                  .first()
                  .toObject()
                  .value(QStringLiteral("terms"))
                  .toArray()
                  .size(),
              2);
}

TEST(TimetableServiceTest, TheDatabaseRefusalsReachTheCallerAndOtherSchoolsAreLeftAlone) {
    const TimetableSchool fixture = TimetableSchool::create();
    TimetableService admin(*fixture.school.admin.client);
    const QString teacher = fixture.teacher.userId;
    // The period that the cases below collide with: Monday 08:00 to 08:45 in Basic 7, for the
    // whole year. It must exist before the overlap cases run.
    runTask(admin.create(fixture.period(teacher, fixture.basic7, 1, "08:00:00", "08:45:00")));
    struct Case {
        PeriodValues period;
        const char* refusal;
    };
    // Each case breaks one rule. The class overlap uses another teacher, and its term 2 period
    // still collides with the whole-year one. The teacher overlap uses another class and starts at
    // 08:44, a single minute before the first period ends.
    const std::vector<Case> cases{
        {fixture.period(teacher, fixture.basic7, 1, "09:00:00", "09:00:00"),
         "Timetable end time must be after start time"},
        {fixture.period(fixture.school.admin.userId, fixture.basic8, 1, "08:00:00", "08:45:00"),
         "Teacher must be assigned to this class and subject for the selected academic year"},
        {fixture.period(fixture.classTeacher.userId, fixture.basic7, 1, "08:30:00", "09:00:00",
                        fixture.term2),
         "This class already has an overlapping period"},
        {fixture.period(teacher, fixture.basic8, 1, "08:44:00", "09:30:00"),
         "This teacher already has an overlapping period"},
    };
    for (const Case& item : cases)
        EXPECT_EQ(failureOf(admin.create(item.period)), QString::fromLatin1(item.refusal))
            << item.refusal;

    TimetableService asTeacher(*fixture.teacher.client);
    // Tuesday is free and the teacher already teaches this class, so the role is what stands in
    // the way. Only the fact of a refusal is checked, not its wording.
    EXPECT_NE(failureOf(asTeacher.create(
                  fixture.period(teacher, fixture.basic7, 2, "08:00:00", "08:45:00"))),
              QString())
        << "a teacher cannot add a period";

    // Every create since the first one was refused, so the list holds just that one period and its
    // first id is the right one.
    const QString periodId = firstId(runTask(admin.entries(fixture.year)));
    const TestSchool other = TestSchool::create(QStringLiteral("Other School"));
    TimetableService otherAdmin(*other.admin.client);
    PeriodValues moved = fixture.period(teacher, fixture.basic7, 5, "08:00:00", "08:45:00");
    // The other school's administrator gets no error, because an update that matches no row is not
    // a failure. An empty refusal therefore does not prove that something was written, and the
    // list has to be read again.
    EXPECT_EQ(failureOf(otherAdmin.update(periodId, moved)), QString()) << "no error";
    EXPECT_EQ(failureOf(otherAdmin.remove(periodId)), QString()) << "no error";
    // Had the update gone through, the period would now be on Friday as "5 08:00"; had the
    // removal, the list would be empty.
    EXPECT_EQ(periodSlots(runTask(admin.entries(fixture.year))), QStringList{"1 08:00"})
        << "and nothing changed";
    // The same id works for the school's own administrator, so the calls above had no effect
    // because of the school and not because of a wrong id.
    runTask(admin.remove(periodId));
    EXPECT_TRUE(runTask(admin.entries(fixture.year)).isEmpty());
}

TEST(TimetableServiceTest, ReminderSettingsReadTheirDefaultsAndAreSavedByAnAdministrator) {
    const TimetableSchool fixture = TimetableSchool::create();
    // Clears any settings row the school may have, so that the values read next can only be the
    // defaults.
    TestBackend::get().sql(QStringLiteral("DELETE FROM public.lesson_reminder_settings WHERE "
                                          "school_id = $1::uuid RETURNING school_id"),
                           {fixture.school.id});
    TimetableService admin(*fixture.school.admin.client);
    EXPECT_EQ(runTask(admin.reminderSettings()).minutesBefore, 10)
        << "a school without a row has the defaults";
    // All three values differ from the defaults, so reading them back cannot be confused with a
    // missing row. Zero minutes is the lower bound and is accepted.
    runTask(admin.saveReminderSettings(false, 0, QStringLiteral("Europe/London")));
    TimetableService asTeacher(*fixture.teacher.client);
    // Read as a teacher: only saving is kept to administrators, while the settings themselves are
    // open to the staff member reading them.
    const app::timetable::ReminderSettings saved = runTask(asTeacher.reminderSettings());
    EXPECT_FALSE(saved.enabled);
    EXPECT_EQ(saved.minutesBefore, 0);
    EXPECT_EQ(saved.timezone, QStringLiteral("Europe/London"));
    // 61 is the first value past the upper bound. The timezone is one the school could use, so the
    // minutes cause the refusal.
    EXPECT_EQ(failureOf(admin.saveReminderSettings(true, 61, QStringLiteral("Africa/Accra"))),
              QStringLiteral("Choose a valid timezone and reminder time from 0 to 60 minutes."));
    // The values are valid this time, so the refusal can only come from the caller's role.
    EXPECT_EQ(failureOf(asTeacher.saveReminderSettings(true, 10, QStringLiteral("Africa/Accra"))),
              QStringLiteral("Only a school administrator can change lesson reminders."));
}

} // namespace
} // namespace velmora::test
