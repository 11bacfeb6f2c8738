// The GES statistics page offscreen against the local backend: a year and a date chosen, both
// workbooks exported and read back, and a staff member's classification edited; a year or date
// whose counts fail to load is put back, so the workbook names the year and date of its counts.
#include "app/widgets/page/workspace_page.h"
#include "tests/app/core/statistics/workbook_reading.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/saved_files.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Drives the statistics page as a signed-in user would, with each test seeding its own years and
// learners before it opens a window. The fixture fixes the clock, creates the school and captures
// saved files. It is built before a test's window and destroyed after it, so the window never
// outlives them. Seeding goes through SQL and the school helpers, actions go through visible
// labels, and results are read from page text, workbook cells or the route reached. Loads and
// saves finish later than the click that starts them, so most steps wait for a visible sign before
// the next one acts.
class GesStatisticsPageTest : public ::testing::Test {
protected:
    // A learner enrolled in the class for the year.
    void enrol(const QString& classId, const QString& yearId, const QString& name,
               const QString& gender, const QString& born) const {
        // NULLIF turns an empty gender or birth date into NULL. That is how a learner with unknown
        // details is stored, and it keeps the date cast from failing on empty text. The returned
        // id links the enrolment to the learner.
        const QString learner = TestBackend::get()
                                    .sql("INSERT INTO public.students (school_id, full_name, "
                                         "gender, date_of_birth) VALUES ($1::uuid, $2, "
                                         "NULLIF($3, ''), NULLIF($4, '')::date) RETURNING id",
                                         {hill.school.id, name, gender, born})
                                    .first()["id"]
                                    .toString();
        TestBackend::get().sql(
            "INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
            "academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id",
            {hill.school.id, learner, classId, yearId});
    }

    // Finds the date button by its text, the fixed clock's day, so it works only while the page
    // still shows 2026-03-15. Once another date has been accepted, a second call would find
    // nothing to press. Failures come back as false for the caller to assert on.
    bool pickDate(QWidget* root, QDate day) const {
        if (!press(root, QStringLiteral("2026-03-15")))
            return false;
        QCalendarWidget* calendar = nullptr;
        // The calendar appears some time after the press. Only a visible one counts, since a
        // hidden calendar may also be among the root's children.
        if (!waitUntil([&] {
                for (QCalendarWidget* open : root->findChildren<QCalendarWidget*>())
                    if (open->isVisible())
                        calendar = open;
                return calendar != nullptr;
            }))
            return false;
        calendar->setSelectedDate(day);
        // Reading the date back catches a day the calendar did not take, for instance one outside
        // its range, before OK is clicked.
        return calendar->selectedDate() == day && clickText(root, QStringLiteral("OK"));
    }

    // The page's first reference date comes from this clock, so the ages, the button text pickDate
    // looks for and the dates in the workbooks do not depend on the day the tests run.
    FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(9, 0))};
    SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    SavedFiles files;
};

TEST_F(GesStatisticsPageTest, ChooseYearAndDateExportBothAndClassifyAStaffMember) {
    const QString year = hill.school.addYear(QStringLiteral("2025/2026"));
    hill.school.addYear(QStringLiteral("2024/2025"));
    // One statement marks the chosen year current and clears the flag on the school's other years,
    // so exactly one is current. The page is expected to open on it without a choice being made.
    TestBackend::get().sql(
        "UPDATE public.academic_years SET is_current = (id = $1::uuid) WHERE school_id = "
        "$2::uuid RETURNING id",
        {year, hill.school.id});
    const QString b7 = hill.school.addClass(QStringLiteral("B7 Gold"), 7);
    // Born 2013-06-01, he is 12 on 2026-03-15 and still 13 on 2027-03-15, as his birthday falls in
    // June.
    enrol(b7, year, QStringLiteral("Kwame Asante"), QStringLiteral("male"),
          QStringLiteral("2013-06-01"));
    // The gender is stored as "F" here and as "male" above, and both spellings must be counted.
    // Born 2012-01-01, she is 14 on the first reference date and 15 on the second.
    enrol(b7, year, QStringLiteral("Efua Mensah"), QStringLiteral("F"),
          QStringLiteral("2012-01-01"));
    // With neither gender nor birth date, this learner counts in the total of 3 but as neither boy
    // nor girl, and raises both of the warnings checked below.
    enrol(b7, year, QStringLiteral("Yaw Unknown"), QString(), QString());

    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/ges-statistics")), QStringLiteral("/ges-statistics"));
    QWidget* root = &window.window;
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Total enrolled: 3  |  Boys: 1  |  Girls: 1")));
    EXPECT_TRUE(showsText(root, QStringLiteral("Gender not specified: 1")));
    EXPECT_TRUE(showsText(root, QStringLiteral("Missing/invalid birth dates: 1")));
    EXPECT_TRUE(showsSoon(root, QStringLiteral("B7 Gold")));
    EXPECT_TRUE(showsSoon(root, QStringLiteral("Girls 12–14")));

    // Last year has no enrolments: its class is listed with nobody in it.
    ASSERT_TRUE(choose(root, QStringLiteral("Academic year"), QStringLiteral("2024/2025")));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Total enrolled: 0  |  Boys: 0  |  Girls: 0")));
    // The enrolment preview's heading follows the page's title, with no line between them.
    EXPECT_EQ(drawnTexts(window.page()).mid(0, 2),
              (QStringList{QStringLiteral("GES Reports & Statistics"),
                           QStringLiteral("First Term Enrolment — Preview")}));
    // The warning line goes away altogether at zero rather than reading 0.
    EXPECT_FALSE(showsText(root, QStringLiteral("Gender not specified: 1")));
    // Going back to the year with learners gives the export something to count and sets the year
    // in its file name.
    ASSERT_TRUE(choose(root, QStringLiteral("Academic year"), QStringLiteral("2025/2026")));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Total enrolled: 3  |  Boys: 1  |  Girls: 1")));

    // Another reference date: the same learners, a year older.
    ASSERT_TRUE(pickDate(root, QDate(2027, 3, 15)));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("2027-03-15")));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Total enrolled: 3  |  Boys: 1  |  Girls: 1")));

    // The totals read the same for both dates: the export waits until the new date's load ends.
    ASSERT_TRUE(
        waitUntil([&] { return press(root, QStringLiteral("Export GES enrolment Excel")); }));
    ASSERT_TRUE(waitUntil([&] { return !files.saved.isEmpty(); }));
    // The slash in 2025/2026 becomes a hyphen in the file name.
    EXPECT_EQ(files.name, QStringLiteral("Velmora_GES_Enrolment_2025-2026.xlsx"));
    EXPECT_EQ(files.title, QStringLiteral("Export GES enrolment statistics"));
    QJsonArray sheets = readWithOpenpyxl(files.saved)["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 3);
    QHash<QString, QJsonObject> summary = cellsOf(sheets[0].toObject());
    EXPECT_EQ(summary["A2"]["value"].toString(), "Hill View Basic School");
    EXPECT_EQ(summary["D3"]["value"].toString(), "2027-03-15");
    // Number cells are read through a nested "number" field, while text cells such as A2 hold the
    // string directly.
    EXPECT_EQ(summary["E11"].value("value")["number"].toInt(), 3);
    EXPECT_EQ(summary["H11"].value("value")["number"].toInt(), 0) << "the boy is 13 on that date";
    const QHash<QString, QJsonObject> guide = cellsOf(sheets[1].toObject());
    // These two rows tell the dates apart: on 2026-03-15 the boy would be 12 and the girl 14, on
    // 2027-03-15 they are 13 and 15. They show that the export used the newly picked date.
    EXPECT_EQ(guide["B18"].value("value")["number"].toInt(), 1) << "CK6: the boy is 13";
    EXPECT_EQ(guide["B19"].value("value")["number"].toInt(), 0) << "CL6: the girl is 15";

    // The staffing preview.
    ASSERT_TRUE(press(root, QStringLiteral("Check staffing records")));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Current staff accounts: 2")));
    EXPECT_TRUE(showsText(root, QStringLiteral("Missing qualification: 2")));
    EXPECT_TRUE(showsText(root, QStringLiteral("teacher: 1")));

    // One staff member classified through the register's dialog.
    ASSERT_TRUE(press(root, QStringLiteral("Load staffing classifications")));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Ready: 0 / 2  |  Male: 0  |  Female: 0")));
    // The rows are laid out after the summary line; wait for them as a person would.
    ASSERT_TRUE(showsSoon(
        root, QStringLiteral("teacher • Level missing • Gender missing • Training missing "
                             "• Qualification missing")));
    QToolButton* edit = toolButtonOnLine(root, QStringLiteral("Kofi Boateng"),
                                         QStringLiteral("Edit classification"));
    // Stops the test here if the row has no edit button, as the next line dereferences it.
    ASSERT_NE(edit, nullptr);
    edit->click();
    ASSERT_TRUE(showsSoon(root, QStringLiteral("GES staffing: Kofi Boateng")));
    // The choices below are looked up inside the dialog, so they cannot land on a control of the
    // page behind it.
    QWidget* dialog = shownDialog(root);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(optionsOf(dialog, QStringLiteral("Teacher training")),
              QStringList({"Trained", "Untrained", "Not applicable"}));
    ASSERT_TRUE(choose(dialog, QStringLiteral("Gender"), QStringLiteral("Female")));
    ASSERT_TRUE(choose(dialog, QStringLiteral("GES reporting level"), QStringLiteral("Primary")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    // Ready stays at 0 because the qualification is still missing, yet the gender is counted at
    // once: the Female figure does not wait for a complete record.
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Ready: 0 / 2  |  Male: 0  |  Female: 1")));
    // The row now reads "trained" although the test never touched Teacher training, so saving also
    // stores the value the dialog had there.
    EXPECT_TRUE(showsSoon(
        root, QStringLiteral("teacher • Primary • female • trained • Qualification missing")));

    ASSERT_TRUE(press(root, QStringLiteral("Export draft GES staffing Excel")));
    // The enrolment export already filled files.saved, so waiting for it to be non-empty would
    // pass at once. The name is what shows that the second file has arrived.
    ASSERT_TRUE(waitUntil([&] { return files.name.contains("Staffing"); }));
    EXPECT_EQ(files.name, QStringLiteral("Velmora_GES_Staffing_2025-2026.xlsx"));
    EXPECT_EQ(files.title, QStringLiteral("Export draft GES staffing return"));
    sheets = readWithOpenpyxl(files.saved)["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 3);
    summary = cellsOf(sheets[0].toObject());
    EXPECT_EQ(summary["A2"]["value"].toString(), "Hill View Basic School");
    // A staff member who is not yet ready is still counted in the draft and listed by name on the
    // third sheet.
    EXPECT_EQ(summary["C8"].value("value")["number"].toInt(), 1) << "Primary, female";
    const QHash<QString, QJsonObject> review = cellsOf(sheets[2].toObject());
    EXPECT_EQ(review["A4"]["value"].toString(), "Kofi Boateng");
    EXPECT_EQ(review["C4"]["value"].toString(), "Primary");
}

TEST_F(GesStatisticsPageTest, AFailedLoadPutsBackTheYearAndDateTheCountsShownAreOf) {
    const QString year = hill.school.addYear(QStringLiteral("2025/2026"));
    hill.school.addYear(QStringLiteral("2024/2025"));
    TestBackend::get().sql(
        "UPDATE public.academic_years SET is_current = (id = $1::uuid) WHERE school_id = "
        "$2::uuid RETURNING id",
        {year, hill.school.id});
    const QString b7 = hill.school.addClass(QStringLiteral("B7 Gold"), 7);
    enrol(b7, year, QStringLiteral("Kwame Asante"), QStringLiteral("male"),
          QStringLiteral("2013-06-01"));

    // Declared before the window so that it outlives it. The window's requests pass through this
    // proxy, while the seeding above goes through the test backend directly.
    ForwardingProxy network;
    AppWindow window(1280, 900, network.url());
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/ges-statistics")), QStringLiteral("/ges-statistics"));
    QWidget* root = &window.window;
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Total enrolled: 1  |  Boys: 1  |  Girls: 0")));

    // The enrolments of another year, then of another date, do not arrive.
    network.loseAnswers([](const RecordedRequest& request) {
        // Set only after the first load has succeeded, so there are counts on screen to fall back
        // to. It stays in force to the end of the test, so the export below must manage without a
        // fresh answer about enrolments.
        return request.target.contains("student_enrolments");
    });
    auto* page = qobject_cast<app::WorkspacePage*>(window.page());
    ASSERT_NE(page, nullptr);
    // Whether the load the step starts has ended with its failure told.
    const auto failsAfter = [&](const std::function<bool()>& step) {
        // The spy is created before the step so that it catches both the start and the end of the
        // load. Without the count of two, the second call could pass at once on the error left by
        // the first failure, before its own load had begun.
        QSignalSpy loading(page, &app::WorkspacePage::loadingChanged);
        return step() && waitUntil([&] {
                   return loading.size() >= 2 && !page->isLoading() &&
                          !page->errorShown().isEmpty();
               });
    };
    ASSERT_TRUE(failsAfter([&] {
        return choose(root, QStringLiteral("Academic year"), QStringLiteral("2024/2025"));
    }));
    EXPECT_EQ(dropDownLabelled(root, QStringLiteral("Academic year"))->currentText(),
              QStringLiteral("2025/2026"));
    // This also relies on the failed year change having left the date alone, because pickDate
    // looks for the button reading 2026-03-15.
    ASSERT_TRUE(failsAfter([&] { return pickDate(root, QDate(2027, 3, 15)); }));
    EXPECT_TRUE(showsText(root, QStringLiteral("2026-03-15")));
    EXPECT_TRUE(showsText(root, QStringLiteral("Total enrolled: 1  |  Boys: 1  |  Girls: 0")));

    // The workbook carries the year and date of the counts shown.
    ASSERT_TRUE(press(root, QStringLiteral("Export GES enrolment Excel")));
    ASSERT_TRUE(waitUntil([&] { return !files.saved.isEmpty(); }));
    EXPECT_EQ(files.name, QStringLiteral("Velmora_GES_Enrolment_2025-2026.xlsx"));
    const QHash<QString, QJsonObject> summary =
        cellsOf(readWithOpenpyxl(files.saved)["sheets"].toArray()[0].toObject());
    // Inside the workbook the year keeps its slash; only the file name replaces it.
    EXPECT_EQ(summary["B3"]["value"].toString(), "2025/2026");
    EXPECT_EQ(summary["D3"]["value"].toString(), "2026-03-15");
}

// No year is added here, so the page has none to select. The enrolment export is disabled, while
// the staffing export still works and puts Unknown_year in the file name where the year would go.
TEST_F(GesStatisticsPageTest, WithoutYearsNothingIsCountedAndTheStaffingFileSaysSo) {
    AppWindow window(420, 800);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/ges-statistics")), QStringLiteral("/ges-statistics"));
    QWidget* root = &window.window;
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Total enrolled: 0  |  Boys: 0  |  Girls: 0")));
    // The enrolment preview's heading follows the page's title, with no line between them.
    EXPECT_EQ(drawnTexts(window.page()).mid(0, 2),
              (QStringList{QStringLiteral("GES Reports & Statistics"),
                           QStringLiteral("First Term Enrolment — Preview")}));
    EXPECT_FALSE(buttonShowing(root, QStringLiteral("Export GES enrolment Excel"))->isEnabled());
    ASSERT_TRUE(press(root, QStringLiteral("Export draft GES staffing Excel")));
    ASSERT_TRUE(waitUntil([&] { return !files.saved.isEmpty(); }));
    EXPECT_EQ(files.name, QStringLiteral("Velmora_GES_Staffing_Unknown_year.xlsx"));
}

TEST_F(GesStatisticsPageTest, ATeacherIsSentAway) {
    AppWindow window;
    window.signInAs(hill.teacher);
    // open returns the route actually reached, so any other route passes; where the teacher lands
    // is not fixed here.
    EXPECT_NE(window.open(QStringLiteral("/ges-statistics")), QStringLiteral("/ges-statistics"));
}

} // namespace
} // namespace velmora::test
