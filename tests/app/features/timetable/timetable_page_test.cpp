// The timetable page offscreen against the local backend: an administrator adds, edits and
// deletes periods (an unchanged whole-year period stays whole-year); a teacher sees only their
// own published periods, without the editing actions.
#include "app/core/timetable/timetable_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/timetable_school.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::timetable::TimetableService;

QJsonArray periodsOf(const TimetableSchool& fixture) {
    return TestBackend::get().sql(
        QStringLiteral("SELECT weekday, start_time::text AS start, term_id::text AS term, "
                       "status FROM public.timetable_entries WHERE school_id = $1::uuid "
                       "ORDER BY weekday, start_time"),
        {fixture.school.id});
}

TEST(TimetablePageTest, AnAdministratorAddsEditsAndDeletesPeriods) {
    const TimetableSchool fixture = TimetableSchool::create(QStringLiteral("Palm Basic"));
    runTask(TimetableService(*fixture.school.admin.client)
                .create(fixture.period(fixture.teacher.userId, fixture.basic7, 2, "08:30:00",
                                       "09:15:00")));
    ForwardingProxy network;
    AppWindow window(1100, 760, network.url());
    window.signInAs(fixture.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/timetable")), QStringLiteral("/timetable"));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("Build and publish the school timetable.")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Configure lesson reminders")));
    EXPECT_EQ(optionsOf(window.page(), QStringLiteral("Term")),
              (QStringList{"Whole academic year", "Term 1", "Term 2"}));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("08:30 \u2013 09:15")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Whole academic year")));

    // Add a published Thursday period in Basic 8 for the term shown (Term 1), 08:00 to 08:45 by
    // default.
    ASSERT_TRUE(press(window.page(), QStringLiteral("Add period")));
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(showsText(dialog, QStringLiteral("Add timetable period")));
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Day"), QStringLiteral("Thursday")));
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Class"), QStringLiteral("Basic 8")));
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Visibility"),
                             QStringLiteral("Published \u2014 teacher view")));
    typeInto(dialog, QStringLiteral("Room / venue"), QStringLiteral("  Lab 2 "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Room: Lab 2")));
    ASSERT_TRUE(waitUntil([&] { return periodsOf(fixture).size() == 2; }));
    EXPECT_EQ(periodsOf(fixture).at(1).toObject().value(QStringLiteral("term")).toString(),
              fixture.term1);

    // The whole-year period saved unchanged stays whole-year.
    ASSERT_TRUE(clickNear(window.page(), QStringLiteral("08:30 \u2013 09:15"),
                          QStringLiteral("Edit period")));
    dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dropDownLabelled(dialog, QStringLiteral("Term"))->currentText(),
              QStringLiteral("Whole academic year"));
    const qsizetype sentBefore = network.requests().size();
    ASSERT_TRUE(press(dialog, QStringLiteral("Save changes")));
    ASSERT_TRUE(waitUntil([&] {
        bool saved = false;
        bool readAgain = false;
        for (const RecordedRequest& sent : network.requests().mid(sentBefore)) {
            if (sent.target.startsWith("/rest/v1/timetable_entries?")) {
                saved = saved || sent.method == "PATCH";
                readAgain = saved && sent.method == "GET";
            }
        }
        return readAgain && network.unanswered() == 0;
    })) << "the save, and the list read after it";
    EXPECT_TRUE(periodsOf(fixture).at(0).toObject().value(QStringLiteral("term")).isNull());

    // Moved onto the new period's class and time, it is refused with the database's sentence.
    ASSERT_TRUE(clickNear(window.page(), QStringLiteral("08:30 \u2013 09:15"),
                          QStringLiteral("Edit period")));
    dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Day"), QStringLiteral("Thursday")));
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Class"), QStringLiteral("Basic 8")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save changes")));
    EXPECT_EQ(snackBarSaying(window.page(),
                             QStringLiteral("This class already has an overlapping period")),
              QStringLiteral("This class already has an overlapping period"));
    EXPECT_EQ(
        periodsOf(fixture).at(0).toObject().value(QStringLiteral("weekday")).toVariant().toInt(),
        2);

    // Delete goes at once.
    ASSERT_TRUE(
        clickNear(window.page(), QStringLiteral("Room: Lab 2"), QStringLiteral("Delete period")));
    ASSERT_TRUE(waitUntil([&] { return periodsOf(fixture).size() == 1; }));
    EXPECT_TRUE(
        waitUntil([&] { return !showsText(window.page(), QStringLiteral("Room: Lab 2")); }));
}

TEST(TimetablePageTest, ATeacherSeesOnlyTheirPublishedPeriods) {
    const TimetableSchool fixture = TimetableSchool::create(QStringLiteral("Cedar Basic"));
    TimetableService admin(*fixture.school.admin.client);
    runTask(admin.create(
        fixture.period(fixture.teacher.userId, fixture.basic7, 1, "08:00:00", "08:45:00")));
    runTask(admin.create(fixture.period(fixture.teacher.userId, fixture.basic8, 1, "10:00:00",
                                        "10:45:00", std::nullopt, "draft")));
    runTask(admin.create(
        fixture.period(fixture.classTeacher.userId, fixture.basic8, 3, "08:00:00", "08:45:00")));
    AppWindow window;
    window.signInAs(fixture.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/timetable")), QStringLiteral("/timetable"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Your published teaching timetable.")));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("08:00 \u2013 08:45")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Teacher: Ama Teacher")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("10:00 \u2013 10:45"))) << "a draft";
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Teacher: Kofi Class")))
        << "another teacher's period";
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Add period")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Configure lesson reminders")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Edit period")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Delete period")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("No periods scheduled.")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Enable device alerts")))
        << "a teacher switches desktop alerts here";

    // Made narrow in one step from the wide frame, the window takes 420 pixels at once and the
    // alert controls stay in view.
    window.resize(420, 900);
    EXPECT_EQ(window.window.width(), 420);
    EXPECT_LE(window.window.minimumSizeHint().width(), 420);
    // The shell puts the page into its narrow frame on its next turn.
    EXPECT_TRUE(showsSoon(window.page(), QStringLiteral("Enable device alerts")));
}

} // namespace
} // namespace velmora::test
