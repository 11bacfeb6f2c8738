// The "Today’s lessons" card on a teacher's dashboard, offscreen against the local backend and on
// a fixed clock, as the teacher reads it: why it lists no lesson, at most eight lessons and a
// line for the rest, a failed read in words, and a new UTC day read again.
#include "app/widgets/today_lessons_card.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/timetable_school.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::timetable::TimetableService;

// Monday 14 September 2026 in Term 1, in UTC, which is Ghana time.
QDateTime monday(QTime time) {
    // The tests below build on this being a Monday: day 1 in the timetable is today and day 2 is
    // tomorrow.
    return QDateTime(QDate(2026, 9, 14), time, Qt::UTC);
}

// The card on the teacher's dashboard once it shows what the teacher reads there first: why it
// lists no lesson, or a lesson. Until then it may be reading, on a busy machine for a while.
app::TodayLessonsCard* openCard(AppWindow& window, const StaffAccount& teacher,
                                const QString& shown) {
    // The clock, the school's records and the proxy's filter have to be in place before this call,
    // since opening the dashboard makes the card read at once.
    window.signInAs(teacher);
    if (window.open(QStringLiteral("/dashboard")) != QStringLiteral("/dashboard"))
        return nullptr;
    app::TodayLessonsCard* card = nullptr;
    const bool read = waitUntil(
        [&] {
            // Searched for at each attempt: the card may not exist yet at the first, and a pointer
            // kept from an earlier one could be out of date.
            card = window.page()->findChild<app::TodayLessonsCard*>();
            return card && showsText(card, shown);
        },
        std::chrono::seconds(30));
    // Records the failure with what the card does show, but does not end the test; the null
    // returned below lets the caller's ASSERT_NE do that.
    if (!read)
        ADD_FAILURE() << "the card never showed " << shown.toStdString() << "; it shows: "
                      << (card ? drawnTexts(card).join(" | ").toStdString() : "no card");
    return read ? card : nullptr;
}

TEST(TodayLessonsCardTest, SaysWhyItListsNoLesson) {
    // A case is a moment, a change made after the school exists and before the window opens, and
    // the sentence the card must then show. The last two cases share their moment and differ only
    // in whether the lessons could be read.
    const struct {
        const char* name;
        QDateTime now;
        std::function<void(const TimetableSchool&, ForwardingProxy&)> arrange;
        QString shown;
    } cases[] = {
        {"no current year", monday(QTime(9, 0)),
         [](const TimetableSchool& made, ForwardingProxy&) {
             // The year itself stays and just stops being the current one, so the card has to say
             // that none is selected.
             TestBackend::get().sql(QStringLiteral("UPDATE public.academic_years SET is_current "
                                                   "= false WHERE id = $1::uuid RETURNING id"),
                                    {made.year});
         },
         QStringLiteral("Your administrator must select one current academic year.")},
        {"before the first term", QDateTime(QDate(2026, 9, 4), QTime(9, 0), Qt::UTC),
         [](const TimetableSchool&, ForwardingProxy&) {},
         QStringLiteral("No term is active today. Check your school\u2019s term dates.")},
        {"no lesson today", monday(QTime(9, 0)), [](const TimetableSchool&, ForwardingProxy&) {},
         QStringLiteral("No published lessons scheduled for today.")},
        {"the lessons not read", monday(QTime(9, 0)),
         [](const TimetableSchool&, ForwardingProxy& network) {
             // Only the read of the lessons loses its answer. The year and the term still arrive,
             // so the card gets as far as the lessons and has to report the failure there, not
             // claim an empty day.
             network.loseAnswers([](const RecordedRequest& request) {
                 return request.target.startsWith("/rest/v1/timetable_entries");
             });
         },
         QStringLiteral("Connection problem \u2014 Please check your internet connection and try "
                        "again.")},
    };
    for (const auto& c : cases) {
        // Names the case in the failures of this pass, those reported from inside openCard
        // included.
        SCOPED_TRACE(c.name);
        FixedClock clock(c.now);
        const TimetableSchool made = TimetableSchool::create(QStringLiteral("Palm Basic"));
        // Tuesday's lesson, never Monday's.
        runTask(
            TimetableService(*made.school.admin.client)
                .create(made.period(made.teacher.userId, made.basic7, 2, "08:00:00", "08:45:00")));
        ForwardingProxy network;
        // Runs after the lesson is stored and before the window exists: the change must not
        // disturb the set-up, yet must hold for the card's first read.
        c.arrange(made, network);
        AppWindow window(1100, 900, network.url());
        app::TodayLessonsCard* card = openCard(window, made.teacher, c.shown);
        ASSERT_NE(card, nullptr);
        // 08:00:00 is the start of Tuesday's lesson; seeing it would mean that the card ignores
        // the day or lists lessons beside its explanation.
        EXPECT_FALSE(showsText(card, QStringLiteral("08:00:00"))) << "no lesson is listed";
    }
}

TEST(TodayLessonsCardTest, ListsEightLessonsAndCountsTheRest) {
    FixedClock clock(monday(QTime(9, 0)));
    const TimetableSchool made = TimetableSchool::create(QStringLiteral("Palm Basic"));
    QStringList times;
    for (int lesson = 0; lesson < 10; ++lesson) {
        // Half-hour lessons end to end: the first runs 07:00 to 07:30, the eighth 10:30 to 11:00
        // and the tenth 11:30 to 12:00. They touch without overlapping, as they share one teacher
        // and one class.
        const QTime start = QTime(7, 0).addSecs(lesson * 30 * 60);
        times << start.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("\u2013") +
                     start.addSecs(30 * 60).toString(QStringLiteral("HH:mm:ss"));
        // The two ends are cut back out of the text just built, eight characters each, so what is
        // stored and what is looked for cannot differ. The pointers from qPrintable last until the
        // end of this statement, by which time runTask has finished.
        runTask(TimetableService(*made.school.admin.client)
                    .create(made.period(made.teacher.userId, made.basic7, 1,
                                        qPrintable(times.last().left(8)),
                                        qPrintable(times.last().right(8)))));
    }
    AppWindow window(1100, 900);
    // Ten lessons less the eight listed leave two. The line for the rest serves as the sign that
    // the card has been filled.
    app::TodayLessonsCard* card =
        openCard(window, made.teacher, QStringLiteral("2 more lessons in the timetable."));
    ASSERT_NE(card, nullptr);
    // Looks for the full range and not the start alone, because one lesson's end is the next one's
    // start. It is 09:00 on the clock, so the lessons already over, such as 07:00 to 07:30, are
    // expected in the list too.
    for (int lesson = 0; lesson < 10; ++lesson)
        EXPECT_EQ(showsText(card, times[lesson]), lesson < 8) << times[lesson].toStdString();
}

TEST(TodayLessonsCardTest, ANewUtcDayIsReadAgain) {
    // Thirty seconds before midnight UTC: the minute added below leads to 00:00:30 on Tuesday.
    // Each of the two days has one lesson, at different hours, so the text shows which day was
    // read.
    FixedClock clock(monday(QTime(23, 59, 30)));
    const TimetableSchool made = TimetableSchool::create(QStringLiteral("Palm Basic"));
    TimetableService admin(*made.school.admin.client);
    runTask(admin.create(made.period(made.teacher.userId, made.basic7, 1, "10:00:00", "10:45:00")));
    runTask(admin.create(made.period(made.teacher.userId, made.basic7, 2, "08:00:00", "08:45:00")));
    AppWindow window(1100, 900);
    // Monday's lesson has to be on the card before the clock moves; otherwise the first read could
    // already be Tuesday's and prove nothing about the change of day.
    app::TodayLessonsCard* card =
        openCard(window, made.teacher, QStringLiteral("10:00:00\u201310:45:00"));
    ASSERT_NE(card, nullptr);

    clock.advance(std::chrono::minutes(1)); // Tuesday
    // Makes the card look at the clock now, without waiting for a timer. The lesson is then
    // awaited, since it has to come from the backend.
    card->tick();
    EXPECT_TRUE(
        waitUntil([card] { return showsText(card, QStringLiteral("08:00:00\u201308:45:00")); }));
    // Checked once Tuesday's lesson is there, so it shows that the new day replaces the old list
    // and is not added to it.
    EXPECT_FALSE(showsText(card, QStringLiteral("10:00:00\u201310:45:00")));
}

} // namespace
} // namespace velmora::test
