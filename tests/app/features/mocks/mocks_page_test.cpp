// The mocks page and the set-up dialog, offscreen against the local backend.
#include "app/widgets/dialog_base.h"
#include "tests/app/features/mocks/mock_page_fixture.h"
#include "tests/support/layout_settles.h"
#include "tests/support/test_backend.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmora::test {
namespace {

// Each test gets a school and a window of its own from the base fixture, so sittings made in one
// test don't show up in another.
class MocksPageTest : public MockPageTest {
protected:
    // Like waitFor, but looks inside one widget only, so that text on the page behind a dialog
    // cannot satisfy a check meant for the dialog.
    bool shownIn(QWidget* part, const QString& text) {
        return waitUntil([&] { return showsText(part, text); });
    }
};

// Follows one dialog from its defaults through its refusals to a created sitting. The entries stay
// in the dialog after each refusal, so later steps rely on what earlier ones typed, and their
// order matters.
TEST_F(MocksPageTest, AdministratorSetsUpASittingAndOpensIt) {
    // A second year in which nobody is enrolled. It serves twice: for the server's refusal in the
    // dialog, and for the empty list at the end. It is added before the page opens, so that both
    // drop-downs can offer it.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.academic_years (school_id, name) VALUES ($1::uuid, "
                       "'2027/2028') RETURNING id"),
        {mocks.school.id});
    openAs(mocks.school.admin);
    ASSERT_TRUE(waitFor(QStringLiteral("No mock sittings are available for this academic year.")));
    EXPECT_EQ(visibleText(dropDownLabelled(root(), QStringLiteral("Academic year"))),
              QStringLiteral("2026/2027"));

    ASSERT_TRUE(click(QStringLiteral("Create mock sitting")));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Basic 9 mock")));
    QWidget* dialog = shownDialog(root());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(fieldLabelled(dialog, QStringLiteral("Sitting title"))->text(),
              QStringLiteral("Mock 1"));
    EXPECT_EQ(fieldLabelled(dialog, QStringLiteral("School grade minima: Grades 1–9"))->text(),
              QStringLiteral("80.0, 70.0, 60.0, 55.0, 50.0, 45.0, 40.0, 35.0, 0.0"));
    EXPECT_EQ(optionsOf(dialog, QStringLiteral("Subject")),
              (QStringList{QStringLiteral("English Language"), QStringLiteral("Mathematics")}));

    // What the dialog refuses before anything is sent; the dialog stays open with its entries.
    const struct {
        QString field;
        QString text;
        QString button;
        QString refusal;
    } refused[]{
        {QStringLiteral("Weight within this subject (%)"), QStringLiteral("100"),
         QStringLiteral("Add paper"),
         QStringLiteral("Choose a subject and enter a title, positive maximum and weight.")},
        {QStringLiteral("Examination date (YYYY-MM-DD)"), QStringLiteral("2026-02-30"),
         QStringLiteral("Create sitting"),
         QStringLiteral("Enter a valid examination date as YYYY-MM-DD.")},
        {QStringLiteral("Examination date (YYYY-MM-DD)"), QStringLiteral("2026-11-2"),
         QStringLiteral("Create sitting"),
         QStringLiteral("Enter a valid examination date as YYYY-MM-DD.")},
        {QStringLiteral("Examination date (YYYY-MM-DD)"), QStringLiteral("2026-11-02"),
         QStringLiteral("Create sitting"), QStringLiteral("Add between 1 and 50 papers.")},
    };
    for (const auto& c : refused) {
        typeInto(dialog, c.field, c.text);
        ASSERT_TRUE(press(dialog, c.button));
        EXPECT_TRUE(shownIn(dialog, c.refusal)) << c.refusal.toStdString();
    }

    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Subject"), QStringLiteral("Mathematics")));
    // Three decimals, so this is refused for its form, although it lies well within 0 to 10000.
    typeInto(dialog, QStringLiteral("Maximum raw marks"), QStringLiteral("12.345"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Add paper")));
    EXPECT_TRUE(shownIn(
        dialog, QStringLiteral("Enter a mark from 0 to 10000, with at most two decimals.")));
    typeInto(dialog, QStringLiteral("Maximum raw marks"), QStringLiteral("60"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Add paper")));
    // The title was never typed: "Combined paper" is what the dialog fills in.
    ASSERT_TRUE(shownIn(dialog, QStringLiteral("Mathematics / Combined paper")));
    EXPECT_TRUE(showsText(dialog, QStringLiteral("Out of 60 • 100%")));
    // Differs from the paper already added only in its capitals, which don't make it a new title.
    typeInto(dialog, QStringLiteral("Paper title (e.g. Objective / Structured)"),
             QStringLiteral("COMBINED PAPER"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Add paper")));
    EXPECT_TRUE(
        shownIn(dialog, QStringLiteral("This paper title is already added for the subject.")));
    typeInto(dialog, QStringLiteral("Paper title (e.g. Objective / Structured)"),
             QStringLiteral("Practical"));
    // Accepted here although Combined paper already carries 100%, so a second paper takes
    // Mathematics past it. The total is checked only when the sitting is created, which lets
    // papers be added in any order.
    ASSERT_TRUE(press(dialog, QStringLiteral("Add paper")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create sitting")));
    EXPECT_TRUE(
        shownIn(dialog, QStringLiteral("Paper weights for each subject must add to 100%.")));
    ASSERT_TRUE(
        clickNear(dialog, QStringLiteral("Mathematics / Practical"), QStringLiteral("Remove")));
    // Once the paper is gone the weights add to 100% again, so the next refusal can only come from
    // the enrolment.
    ASSERT_TRUE(
        waitUntil([&] { return !showsText(dialog, QStringLiteral("Mathematics / Practical")); }));

    // The server's own check: nobody is enrolled in Basic 9 in the other year.
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Academic year"), QStringLiteral("2027/2028")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create sitting")));
    EXPECT_TRUE(shownIn(
        dialog,
        QStringLiteral("No active learners are enrolled in this class for the chosen year.")));
    // The server's refusal keeps the papers too, so changing the year is enough to try again.
    EXPECT_TRUE(showsText(dialog, QStringLiteral("Mathematics / Combined paper")));

    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Academic year"), QStringLiteral("2026/2027")));
    typeInto(dialog, QStringLiteral("Sitting title"), QStringLiteral("November mock"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create sitting")));
    // The new sitting opens at once.
    ASSERT_TRUE(waitFor(QStringLiteral("November mock — Basic 9")));
    // The date is the one typed in the last refused case.
    EXPECT_TRUE(showsText(root(), QStringLiteral("2026/2027 • 2026-11-02 • draft")));
    EXPECT_FALSE(showsText(root(), QStringLiteral("Create Basic 9 mock")));

    // Back on the list, the sitting is read again.
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Mock examination"), QStringLiteral("Back")));
    ASSERT_TRUE(waitFor(QStringLiteral("November mock — Basic 9")));
    EXPECT_TRUE(waitFor(QStringLiteral("2026-11-02 • draft")));
    EXPECT_FALSE(showsText(root(), QStringLiteral("No mock sittings are available")));
    ASSERT_TRUE(waitUntil([&] {
        return chooseOption(root(), QStringLiteral("Academic year"), QStringLiteral("2027/2028"));
    }));
    EXPECT_TRUE(waitFor(QStringLiteral("No mock sittings are available for this academic year.")));
}

// Pressed before any paper is added, "Create sitting" says why in sight of the user, above the
// dialog's actions, on a wide window and at a phone's width, though the sentence stands at the end
// of a form taller than the dialog shows; the dialog keeps its margins there too.
TEST_F(MocksPageTest, ARefusalOfTheSetUpIsSaidInSightAtEveryWidth) {
    openAs(mocks.school.admin);
    for (const int width : {1366, 420}) {
        SCOPED_TRACE(width);
        window.resize(width, 900);
        ASSERT_TRUE(click(QStringLiteral("Create mock sitting")));
        ASSERT_TRUE(waitFor(QStringLiteral("Create Basic 9 mock")));
        // The cast gives access to the panel and its layout, whose margins are measured below; it
        // yields null if the dialog is of another type.
        auto* dialog = qobject_cast<app::DialogBase*>(shownDialog(root()));
        ASSERT_NE(dialog, nullptr);
        const QString refusal = QStringLiteral("Add between 1 and 50 papers.");
        ASSERT_TRUE(press(dialog, QStringLiteral("Create sitting")));
        // showsTextInView rather than showsText: the sentence may be part of the form and still
        // lie scrolled out of sight.
        EXPECT_TRUE(waitUntil([&] { return showsTextInView(dialog, refusal); }));
        EXPECT_TRUE(drawnInView(buttonShowing(dialog, QStringLiteral("Create sitting"))));
        // The helper lists what breaks the margins, so an empty list means that everything keeps
        // them.
        EXPECT_EQ(inSideMargins(dialog->panel(), dialog->panelLayout()->contentsMargins()),
                  QStringList());
        ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
        // The old dialog has to be gone before the next width, or shownDialog could find it
        // instead of the new one.
        ASSERT_TRUE(waitUntil([&] { return !showsDialog(root()); }));
    }
}

// Refused again with a longer sentence, which wraps to two lines at a phone's width, the refusal
// comes into view whole, its last line too, and the field it names takes the focus and comes into
// view with it.
TEST_F(MocksPageTest, ARefusalThatGrowsComesIntoViewWholeWithItsFieldFocused) {
    openAs(mocks.school.admin);
    for (const int width : {1366, 420}) {
        SCOPED_TRACE(width);
        window.resize(width, 900);
        ASSERT_TRUE(click(QStringLiteral("Create mock sitting")));
        ASSERT_TRUE(waitFor(QStringLiteral("Create Basic 9 mock")));
        const QPointer<QWidget> dialog = shownDialog(root());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(press(dialog, QStringLiteral("Create sitting")));
        // This first refusal scrolls the form down to its end, which sets the scene for going back
        // up to the title.
        ASSERT_TRUE(waitUntil([&] {
            return showsTextInView(dialog, QStringLiteral("Add between 1 and 50 papers."));
        }));

        // Back up at the title, which the user empties.
        auto* form = dialog->findChild<QScrollArea*>();
        ASSERT_NE(form, nullptr);
        // At the top the refusal is out of sight again, so the second one has to be brought into
        // view anew.
        form->verticalScrollBar()->setValue(0);
        typeInto(dialog, QStringLiteral("Sitting title"), QString());
        ASSERT_TRUE(press(dialog, QStringLiteral("Create sitting")));
        const QString refusal =
            QStringLiteral("Choose the class, academic year and sitting title.");
        // Waits only for the sentence to be there; whether it is in view is checked after the
        // layout has settled, since wrapping to a second line changes the height of the form.
        ASSERT_TRUE(waitUntil([&] { return showsText(dialog, refusal); }));
        ASSERT_TRUE(layoutSettles(root()));
        EXPECT_TRUE(showsTextInView(dialog, refusal));
        EXPECT_EQ(textsCutShort(dialog), QStringList());
        EXPECT_EQ(dialog->focusWidget(), fieldLabelled(dialog, QStringLiteral("Sitting title")));
        // What the user types next goes where they see it.
        EXPECT_TRUE(drawnInView(fieldLabelled(dialog, QStringLiteral("Sitting title"))));
        // So does its caption, which says what the field asks for.
        EXPECT_TRUE(showsTextInView(dialog, QStringLiteral("Sitting title")));
        ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
        ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    }
}

// For a teacher the button is missing altogether; the next test has an administrator who sees it
// disabled.
TEST_F(MocksPageTest, TeachersSeeTheirSittingsWithoutCreating) {
    mocks.createSitting(QStringLiteral("Mock 1"), QStringLiteral("2026-10-05"));
    openAs(mocks.teacher);
    ASSERT_TRUE(waitFor(QStringLiteral("Mock 1 — Basic 9")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("2026-10-05 • draft")));
    EXPECT_EQ(buttonShowing(root(), QStringLiteral("Create mock sitting")), nullptr);
}

TEST_F(MocksPageTest, AdministratorWithoutABasic9ClassCannotCreate) {
    // Built by hand instead of with MockSchool::create, which would set the school up for mocks:
    // this one has a year and no class. The fixture's own school exists as well but is not signed
    // in to.
    const MockSchool empty = [] {
        MockSchool school;
        school.school = TestSchool::create(QStringLiteral("Empty Mock School"));
        school.school.addYear(QStringLiteral("2026/2027"));
        return school;
    }();
    openAs(empty.school.admin);
    // One lookup is enough, because openAs returns only after Refresh is enabled, when the page
    // has finished loading.
    QPushButton* create = buttonShowing(root(), QStringLiteral("Create mock sitting"));
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->isEnabled());
}

} // namespace
} // namespace velmora::test
