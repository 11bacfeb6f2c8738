// The promotion page offscreen against the local backend: an administrator previews and applies
// the promotion of a school of three classes; a teacher only sees that the page is not theirs.
#include "app/features/promotion/promotion_page.h"
#include "tests/support/analytics_school.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Promotes a whole school through the real page and checks the outcome in two places, on the
// screen and in the enrolment rows of the next year. A school is made in the backend first, then a
// window signs in and opens the route, because the page plans from what is stored when it loads.
// The administrator's path goes from source class to one learner's decision, then through the
// review dialog twice, once backing out and once applying. The teacher's test builds the page
// directly, so it checks the page's own refusal and not the route's.
const QString promotion = QStringLiteral("/promotion");

// AnalyticsSchool (Basic 7 with three learners and Basic 8 with two in the current 2026/2027)
// with the next year 2027/2028 and Basic 9 holding one learner.
struct PromotionSchool {
    // Holds the school, its administrator and teacher, and the id of the current year, from which
    // learners are promoted.
    AnalyticsSchool made;
    // Id of the year 2027/2028, into which learners are promoted; targetEnrolments counts by it.
    QString target;

    // The added class and learner bring the school to 3 + 2 + 1 = 6 learners, the total that the
    // dialog and the final message must show. Kwame is enrolled in the current year, since a row
    // in the target year would upset the count of 0 before the plan is applied.
    static PromotionSchool create(const QString& name) {
        PromotionSchool school{AnalyticsSchool::create(name), {}};
        school.target = school.made.school.addYear(QStringLiteral("2027/2028"));
        const QString basic9 = school.made.school.addClass(QStringLiteral("Basic 9"), 9);
        const QString kwame = school.made.school.addStudent(QStringLiteral("Kwame Nti"));
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.student_enrolments "
                           "(school_id, student_id, class_id, academic_year_id) "
                           "VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id"),
            {school.made.school.id, kwame, basic9, school.made.year});
        return school;
    }

    // The year id belongs to this school alone, so the query needs no school filter. A count gives
    // one row even when nothing is enrolled, so first() has a row to read.
    int targetEnrolments() const {
        return TestBackend::get()
            .sql(QStringLiteral("SELECT count(*)::int AS n FROM public.student_enrolments WHERE "
                                "academic_year_id = $1::uuid"),
                 {target})
            .first()
            .toObject()
            .value(QStringLiteral("n"))
            .toInt();
    }
};

TEST(PromotionPage, AdministratorPreviewsAndAppliesThePromotionOfThreeClasses) {
    const PromotionSchool school = PromotionSchool::create(QStringLiteral("Promotion Page School"));
    // A page of 1012 pixels beside the menu and the help button's room.
    AppWindow window(1376, 900);
    window.signInAs(school.made.school.admin);
    ASSERT_EQ(window.open(promotion), promotion);
    QWidget* page = window.page();
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Choose a source class above.")));
    EXPECT_EQ(visibleText(dropDownLabelled(page, QStringLiteral("From academic year"))),
              QStringLiteral("2026/2027"));
    EXPECT_EQ(visibleText(dropDownLabelled(page, QStringLiteral("To academic year"))),
              QStringLiteral("2027/2028"));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("Planning 2026/2027 → 2027/2028")));
    EXPECT_EQ(optionsOf(page, QStringLiteral("Source class to process")),
              QStringList(
                  {QStringLiteral("Basic 7 (3 learners)"), QStringLiteral("Basic 8 (2 learners)"),
                   QStringLiteral("Basic 9 (1 learners)"), QStringLiteral("All source classes")}));
    EXPECT_FALSE(press(page, QStringLiteral("Preview plan"))); // nothing in scope yet

    ASSERT_TRUE(chooseOption(page, QStringLiteral("Source class to process"),
                             QStringLiteral("All source classes")));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("3 classes")));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("No next-class enrolment")));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("Basic 9 is the final Basic level")));

    // Ama Owusu of Basic 7 (the first class row) repeats her class instead.
    ASSERT_TRUE(clickText(page, QStringLiteral("Review learners")));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Ama Owusu")));
    // The choice is made inside the row's parent widget, because other learners have a decision of
    // their own and a search of the whole page could meet theirs first.
    QWidget* amaRow = findWidgetByText(page, QStringLiteral("Ama Owusu"))->parentWidget();
    ASSERT_TRUE(chooseOption(amaRow, QStringLiteral("Decision"), QStringLiteral("Repeat class")));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("1 individual override")));
    // The row is looked up again because the decision may have redrawn the list, and the earlier
    // pointer might then no longer be the row on screen.
    amaRow = findWidgetByText(page, QStringLiteral("Ama Owusu"))->parentWidget();
    EXPECT_EQ(visibleText(dropDownLabelled(amaRow, QStringLiteral("Repeating class"))),
              QStringLiteral("Basic 7"));

    ASSERT_TRUE(press(page, QStringLiteral("Preview plan")));
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_TRUE(dialog);
    // Ama repeats, so Basic 7 promotes 2 of its 3 learners and Basic 8 both of its 2, which makes
    // 4; Kwame completes, and 4 + 1 + 1 = 6.
    for (const char* text : {"Review promotion plan", "All source classes", "2026/2027 → 2027/2028",
                             "6 learners: 4 promote, 1 repeat, 1 complete.",
                             "6 ready • 0 already enrolled • 0 conflicts"})
        EXPECT_TRUE(drawsSoon(dialog, QString::fromUtf8(text))) << text;
    EXPECT_TRUE(drawsSoon(dialog, QStringLiteral("Basic 9 → Complete Basic 9 • complete")));
    // Nothing undoes a promotion: Return goes back to the plan and writes nothing.
    EXPECT_EQ(returnOn(dialog), QStringLiteral("Back to plan"));
    ASSERT_TRUE(waitUntil([&] { return !showsDialog(&window.window); }));
    EXPECT_EQ(school.targetEnrolments(), 0);
    // The press is tried until it succeeds, and waitUntil stops there, so the plan is previewed
    // just once more.
    ASSERT_TRUE(waitUntil([&] { return press(page, QStringLiteral("Preview plan")); }));
    dialog = shownDialog(&window.window);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(drawsSoon(dialog, QStringLiteral("6 ready • 0 already enrolled • 0 conflicts")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Apply reviewed plan")));
    const QString done =
        QStringLiteral("Promotion completed: 6 learners · 4 promoted · 1 repeating · 1 completed.");
    EXPECT_EQ(snackBarSaying(page, done), done);
    // The 4 promoted and the 1 repeating learner each get a row in the new year; the one who
    // completes Basic 9 gets none, hence 5 and not 6.
    EXPECT_EQ(school.targetEnrolments(), 5);
}

// The route is the administrators'; the page itself also refuses anyone else who reaches it.
TEST(PromotionPage, ATeacherSeesOnlyThatAnAdministratorIsNeeded) {
    const AnalyticsSchool made =
        AnalyticsSchool::create(QStringLiteral("Promotion Teacher School"));
    AppWindow window(1280, 900);
    window.signInAs(made.teacher);
    // Signing in comes first, as the page is given no user and has to find the session already
    // there.
    app::PromotionPage page;
    page.resize(1000, 700);
    page.show();
    ASSERT_TRUE(drawsSoon(&page, QStringLiteral("Administrator access required")));
    EXPECT_TRUE(drawsSoon(
        &page, QStringLiteral("Student promotion is managed by the school administrator.")));
    // The button must be missing altogether, not merely disabled.
    EXPECT_EQ(buttonShowing(&page, QStringLiteral("Preview plan")), nullptr);
}

} // namespace
} // namespace velmora::test
