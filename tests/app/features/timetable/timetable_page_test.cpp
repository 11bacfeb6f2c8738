// The timetable page offscreen against the local backend: an administrator adds, edits and
// deletes periods (an unchanged whole-year period stays whole-year) and edits a period whose
// class, subject and teacher are no longer active without losing them; a teacher sees only their
// own published periods, without the editing actions, and their alert switch, drawn anew with the
// page, takes no second press while it changes.
#include "app/core/app/device_notification_service.h"
#include "app/core/timetable/timetable_service.h"
#include "platform/backend/backend_client.h"
#include "platform/notify/desktop_notifier.h"
#include "tests/support/device_alerts_in_test.h"
#include "tests/support/fake_account_lookup.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/hurried_hand.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/timetable_school.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAction>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::timetable::TimetableService;

// Reads the rows straight from the database, so the checks do not depend on what the page draws.
// The order by weekday and start time fixes the indexes: in the first test the weekday 2 period
// stays at 0 and the Thursday one lands at 1. A whole-year period has no term_id and arrives as a
// JSON null.
QJsonArray periodsOf(const TimetableSchool& fixture) {
    return TestBackend::get().sql(
        QStringLiteral("SELECT weekday, start_time::text AS start, term_id::text AS term, "
                       "status FROM public.timetable_entries WHERE school_id = $1::uuid "
                       "ORDER BY weekday, start_time"),
        {fixture.school.id});
}

TEST(TimetablePageTest, AnAdministratorAddsEditsAndDeletesPeriods) {
    const TimetableSchool fixture = TimetableSchool::create(QStringLiteral("Palm Basic"));
    // Stored before the window opens, so the page's first read already has it. No term is passed,
    // and the page is expected to show it as "Whole academic year".
    runTask(TimetableService(*fixture.school.admin.client)
                .create(fixture.period(fixture.teacher.userId, fixture.basic7, 2, "08:30:00",
                                       "09:15:00")));
    // The window talks to the backend through this proxy, whose request log later shows when an
    // unchanged save has finished. It is declared before the window and so outlives it.
    ForwardingProxy network;
    AppWindow window(1100, 760, network.url());
    window.signInAs(fixture.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/timetable")), QStringLiteral("/timetable"));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("Build and publish the school timetable.")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Configure lesson reminders")));
    // Compares the whole list, so a missing, extra or reordered term fails as well.
    EXPECT_EQ(optionsOf(window.page(), QStringLiteral("Term")),
              (QStringList{"Whole academic year", "Term 1", "Term 2"}));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("08:30 \u2013 09:15")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Whole academic year")));

    // Add a published Thursday period in Basic 8 for the term shown (Term 1), 08:00 to 08:45 by
    // default.
    ASSERT_TRUE(press(window.page(), QStringLiteral("Add period")));
    // Looked up from the window, not from the page. The assertion after it ends the test on null,
    // because each step below works on this pointer.
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(showsText(dialog, QStringLiteral("Add timetable period")));
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Day"), QStringLiteral("Thursday")));
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Class"), QStringLiteral("Basic 8")));
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Visibility"),
                             QStringLiteral("Published \u2014 teacher view")));
    // The spaces around the name are deliberate: the page is expected to draw "Room: Lab 2"
    // without them.
    typeInto(dialog, QStringLiteral("Room / venue"), QStringLiteral("  Lab 2 "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Room: Lab 2")));
    // Asserted, not just expected, because the next line reads index 1 and needs the second row to
    // be there.
    ASSERT_TRUE(waitUntil([&] { return periodsOf(fixture).size() == 2; }));
    EXPECT_EQ(periodsOf(fixture).at(1).toObject().value(QStringLiteral("term")).toString(),
              fixture.term1);

    // The whole-year period saved unchanged stays whole-year.
    ASSERT_TRUE(clickNear(window.page(), QStringLiteral("08:30 \u2013 09:15"),
                          QStringLiteral("Edit period")));
    // Each press of "Edit period" needs a new lookup; the pointer from the dialog before must not
    // be used again.
    dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dropDownLabelled(dialog, QStringLiteral("Term"))->currentText(),
              QStringLiteral("Whole academic year"));
    // Counted before the press, so that mid(sentBefore) leaves out the reads and the create sent
    // earlier.
    const qsizetype sentBefore = network.requests().size();
    ASSERT_TRUE(press(dialog, QStringLiteral("Save changes")));
    // Saving without a change leaves nothing new to see on the page or in the table, so the
    // requests are the only sign that the save is through. Without this wait the null check below
    // could read the row before the PATCH reached it and pass for nothing.
    ASSERT_TRUE(waitUntil([&] {
        bool saved = false;
        bool readAgain = false;
        for (const RecordedRequest& sent : network.requests().mid(sentBefore)) {
            if (sent.target.startsWith("/rest/v1/timetable_entries?")) {
                saved = saved || sent.method == "PATCH";
                // Follows the latest request to the table: a GET before the PATCH leaves it false,
                // the PATCH sets it to false, and a GET after the PATCH makes it true. A second
                // PATCH would ask for another read.
                readAgain = saved && sent.method == "GET";
            }
        }
        // The log holds a request as soon as it is sent, so the answers must be in as well before
        // the row and the redrawn list are used.
        return readAgain && network.unanswered() == 0;
    })) << "the save, and the list read after it";
    // isNull() holds for a JSON null only. A column missing from the answer would be undefined and
    // fail here.
    EXPECT_TRUE(periodsOf(fixture).at(0).toObject().value(QStringLiteral("term")).isNull());

    // Moved onto the new period's class and time, it is refused with the database's sentence.
    ASSERT_TRUE(clickNear(window.page(), QStringLiteral("08:30 \u2013 09:15"),
                          QStringLiteral("Edit period")));
    dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    // Only day and class change, the time stays 08:30 to 09:15. The new period runs from 08:00 to
    // 08:45 in Basic 8, so the two share the quarter hour from 08:30 to 08:45.
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Day"), QStringLiteral("Thursday")));
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Class"), QStringLiteral("Basic 8")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save changes")));
    // Searched in the dialog: a refused save must leave it open with the sentence in it, and the
    // press of "Cancel" below needs it open too.
    EXPECT_TRUE(showsSoon(dialog, QStringLiteral("This class already has an overlapping period")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
    // Had the move been stored, row 0 would be a Thursday period and the weekday would no longer
    // be 2.
    EXPECT_EQ(
        periodsOf(fixture).at(0).toObject().value(QStringLiteral("weekday")).toVariant().toInt(),
        2);

    // Delete goes at once.
    ASSERT_TRUE(
        clickNear(window.page(), QStringLiteral("Room: Lab 2"), QStringLiteral("Delete period")));
    // No dialog is answered between the click and this wait, so a confirmation step added to the
    // page would make it time out.
    ASSERT_TRUE(waitUntil([&] { return periodsOf(fixture).size() == 1; }));
    // Waited for separately, because the row can be gone from the table before the page has drawn
    // its list again.
    EXPECT_TRUE(
        waitUntil([&] { return !showsText(window.page(), QStringLiteral("Room: Lab 2")); }));
}

// Creates a period, then retires its class, subject and teacher behind the page's back. The edit
// dialog must still hold all three, marked as no longer active, and saving another field must
// write the same ids back.
TEST(TimetablePageTest, AnEditedPeriodKeepsAClassSubjectAndTeacherNoLongerActive) {
    const TimetableSchool fixture = TimetableSchool::create(QStringLiteral("Baobab Basic"));
    // A second subject that stays active, so the Subject list has something to offer beside the
    // retired Mathematics.
    TestBackend::get().sql(QStringLiteral("INSERT INTO public.subjects (school_id, name, code) "
                                          "VALUES ($1::uuid, 'English', 'ENG') RETURNING id"),
                           {fixture.school.id});
    // Created while class, subject and teacher are still active; the updates below retire them
    // only afterwards.
    runTask(TimetableService(*fixture.school.admin.client)
                .create(fixture.period(fixture.classTeacher.userId, fixture.basic7, 1, "08:00:00",
                                       "08:45:00")));
    // Basic 7 is archived, Mathematics made inactive and Kofi no longer teaches.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.classes SET active = false WHERE id = $1::uuid RETURNING id"),
        {fixture.basic7});
    TestBackend::get().sql(
        QStringLiteral(
            "UPDATE public.subjects SET active = false WHERE id = $1::uuid RETURNING id"),
        {fixture.maths});
    // The account stays and only its role changes, so the row the period points to still exists.
    // The dialog must mark such a teacher in the same way as an archived class.
    TestBackend::get().sql(QStringLiteral("UPDATE public.school_users SET role = 'school_admin' "
                                          "WHERE id = $1::uuid RETURNING id"),
                           {fixture.classTeacher.userId});

    AppWindow window;
    window.signInAs(fixture.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/timetable")), QStringLiteral("/timetable"));
    ASSERT_TRUE(clickNear(window.page(), QStringLiteral("08:00 \u2013 08:45"),
                          QStringLiteral("Edit period")));
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    // For each drop-down its label, the choice it must show and its full list. The active choices
    // come first and the retired one is added last, so for Class that is "Basic 8", then "Basic 7
    // (no longer active)".
    const struct {
        const char* field;
        const char* shown;
        QStringList offered;
    } held[] = {
        {"Class", "Basic 7 (no longer active)", {"Basic 8", "Basic 7 (no longer active)"}},
        {"Subject",
         "Mathematics (no longer active)",
         {"English", "Mathematics (no longer active)"}},
        {"Teacher",
         "Kofi Class (no longer active)",
         {"Ama Teacher", "Kofi Class (no longer active)"}},
    };
    for (const auto& field : held) {
        const QString label = QString::fromLatin1(field.field);
        // Stops here when the label finds no drop-down, since the next line dereferences the
        // result.
        ASSERT_NE(dropDownLabelled(dialog, label), nullptr) << field.field;
        EXPECT_EQ(dropDownLabelled(dialog, label)->currentText(), QString::fromLatin1(field.shown));
        EXPECT_EQ(optionsOf(dialog, label), field.offered) << "another can still be picked";
    }

    // Only the room is changed: the period keeps its class, subject and teacher.
    typeInto(dialog, QStringLiteral("Room / venue"), QStringLiteral("Lab 3"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save changes")));
    // The row is read once below without waiting, so the room drawn on the page is what tells the
    // test that the save went through.
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Room: Lab 3")));
    const QJsonObject saved =
        TestBackend::get()
            .sql(QStringLiteral("SELECT class_id::text AS class, subject_id::text AS subject, "
                                "teacher_user_id::text AS teacher FROM public.timetable_entries "
                                "WHERE school_id = $1::uuid"),
                 {fixture.school.id})
            .first()
            .toObject();
    // Compared by id, since a name on the page could look right while the row points elsewhere or
    // to nothing.
    EXPECT_EQ(saved.value(QStringLiteral("class")).toString(), fixture.basic7);
    EXPECT_EQ(saved.value(QStringLiteral("subject")).toString(), fixture.maths);
    EXPECT_EQ(saved.value(QStringLiteral("teacher")).toString(), fixture.classTeacher.userId);
}

// Sets up three periods of which one may show: the teacher's own published one. The other two each
// break one condition, a draft of the same teacher and a published period of another, so a failure
// tells which filter is gone.
TEST(TimetablePageTest, ATeacherSeesOnlyTheirPublishedPeriods) {
    const TimetableSchool fixture = TimetableSchool::create(QStringLiteral("Cedar Basic"));
    TimetableService admin(*fixture.school.admin.client);
    runTask(admin.create(
        fixture.period(fixture.teacher.userId, fixture.basic7, 1, "08:00:00", "08:45:00")));
    // Its time is used by no other period here, so "10:00 – 10:45" on the page can only come from
    // this draft.
    runTask(admin.create(fixture.period(fixture.teacher.userId, fixture.basic8, 1, "10:00:00",
                                        "10:45:00", std::nullopt, "draft")));
    // Has the same hours as the teacher's own period, so it is looked for by the teacher's name
    // and not by its time.
    runTask(admin.create(
        fixture.period(fixture.classTeacher.userId, fixture.basic8, 3, "08:00:00", "08:45:00")));
    AppWindow window;
    window.signInAs(fixture.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/timetable")), QStringLiteral("/timetable"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Your published teaching timetable.")));
    // Must come before the checks for absent texts: on a page that has not drawn its periods yet,
    // they would all pass for nothing.
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("08:00 \u2013 08:45")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Teacher: Ama Teacher")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("10:00 \u2013 10:45"))) << "a draft";
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Teacher: Kofi Class")))
        << "another teacher's period";
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Add period")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Configure lesson reminders")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Edit period")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Delete period")));
    // Expected although one period is drawn, so the sentence does not stand for the timetable as a
    // whole.
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("No periods scheduled.")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Enable device alerts")))
        << "a teacher switches desktop alerts here";

    // Made narrow in one step from the wide frame, the window takes 420 pixels at once and the
    // alert controls stay in view.
    window.resize(420, 900);
    // Checked right after the resize without waiting, so a window that shrinks only in a later
    // step fails.
    EXPECT_EQ(window.window.width(), 420);
    // A layout that needs more than 420 pixels would keep the window wider, so the minimum itself
    // is checked too.
    EXPECT_LE(window.window.minimumSizeHint().width(), 420);
    // The shell puts the page into its narrow frame on its next turn.
    EXPECT_TRUE(showsSoon(window.page(), QStringLiteral("Enable device alerts")));
}

// "Enable device alerts" polls the school's notices once however the teacher presses it, also on
// the switch the page draws anew while the first poll runs.
TEST(TimetablePageTest, AnAlertSwitchDrawnAnewTakesNoSecondPressWhileItChanges) {
    const TimetableSchool fixture = TimetableSchool::create(QStringLiteral("Birch Basic"));
    // Holds the alert settings of this test alone and is removed with its contents when the test
    // ends.
    QTemporaryDir folder;
    FakeAccountLookup lookup;
    // The same account that signs in to the window below, so the alerts and the page belong to one
    // teacher.
    lookup.userId = fixture.teacher.userId;
    const DeviceAlertsInTest inTest(&lookup, new notify::RecordingDesktopNotifier,
                                    folder.filePath(QStringLiteral("alerts.ini")));
    app::app::DeviceNotificationService& alerts = inTest.alerts;
    int polls = 0;
    QAction answer; // the school's answer to the poll, held until the test gives it
    // Counts the poll before it suspends, so polls is already 1 while the answer is held. The
    // coroutine goes on only when answer is triggered, which keeps the change running for as long
    // as the test needs. It holds polls and answer by reference, so both must live while a poll
    // can run.
    alerts.setNoticeFetch([&](std::optional<QString>) -> QCoro::Task<QJsonArray> {
        ++polls;
        co_await qCoro(&answer, &QAction::triggered);
        co_return QJsonArray();
    });
    // Both steps run to their end before the window exists. The count of exactly one after the
    // press also shows that neither of them polled.
    runTask(alerts.initialize());
    runTask(alerts.sessionChecksDone());

    AppWindow window;
    window.signInAs(fixture.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/timetable")), QStringLiteral("/timetable"));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Enable device alerts")));
    // A QPointer turns null when its button is destroyed, which is how the test later sees that
    // the page has drawn a new switch.
    QPointer<QPushButton> first =
        buttonShowing(window.page(), QStringLiteral("Enable device alerts"));
    ASSERT_TRUE(first);
    // The first poll cannot finish between the two clicks, because its answer is held, so the
    // second click meets a change still running.
    clickTwice(first);
    EXPECT_EQ(polls, 1);

    // The page reads its periods again and draws a new switch while the poll runs.
    QTest::keyClick(window.page(), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return !first; }));
    // Looked up only after the first button is gone, so the search cannot return the old one.
    QPushButton* again = buttonShowing(window.page(), QStringLiteral("Enable device alerts"));
    ASSERT_NE(again, nullptr);
    // Nobody has pressed this button, so its disabled state must come from the change still
    // running and not from a click on the button itself.
    EXPECT_FALSE(again->isEnabled());
    clickTwice(again);
    EXPECT_EQ(polls, 1);

    // Lets the held fetch return an empty list of notices. The change then ends, and the switch
    // must accept presses again.
    answer.trigger();
    ASSERT_TRUE(waitUntil([&] { return again->isEnabled(); }));
    // Still one: neither the presses on the disabled switch nor the end of the change has started
    // another poll.
    EXPECT_EQ(polls, 1);
    // Switched off while polls and answer still exist. Both are declared after inTest, so they are
    // destroyed before it, and the fetch refers to them.
    runTask(alerts.disable());
}

} // namespace
} // namespace velmora::test
