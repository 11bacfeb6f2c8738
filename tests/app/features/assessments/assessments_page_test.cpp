// The assessment periods page offscreen against the local backend, as staff use it: preparing a
// term, creating a period by hand with the backend's refusals, a period's blueprint with its
// coverage rows, and the links to mark entry, results and the question generator.
#include "app/widgets/snack_bar.h"
#include "platform/router/router.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/marks_school.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// The tests prepare a school with SQL and fixtures, act on the page and its dialogs as staff
// would, and then compare both what is drawn and what the tables hold. Most share a fixture in
// which Mathematics has a period in Term 1 and none in Term 2; the counts of missing and existing
// periods follow from that. Dialogs open one after another, so dialog() is asked again after a
// step that opens or closes one. The refusal test stands apart from the fixture, as each of its
// cases damages the school it works on.
const QString mathematics = QStringLiteral("Mathematics · Basic 7 Gold");
const QString scienceCard = QStringLiteral("Science · Basic 7 Gold");

// Parameters travel as text, which is why the statements cast them with ::uuid.
QJsonArray sql(const QString& statement, const QStringList& params = {}) {
    return TestBackend::get().sql(statement, params);
}

QString firstValue(const QJsonArray& rows, const QString& column) {
    // Going through QVariant turns a number into text as well; QJsonValue::toString() alone would
    // give an empty string for a count. No rows give an empty string.
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(column).toVariant().toString();
}

int periodsOfTerm(const QString& termId) {
    // The count travels as text, so 2 arrives as "2" and is turned back here. It covers the whole
    // term, whatever the signed-in account may see.
    return firstValue(sql(QStringLiteral("SELECT count(*) AS n FROM public.assessment_periods "
                                         "WHERE term_id = $1::uuid"),
                          {termId}),
                      QStringLiteral("n"))
        .toInt();
}

// Science taught in the class, with no teacher assigned to it.
QString addScience(const MarksSchool& hill) {
    // The new id is needed for the link to the class below and by callers that add a period for
    // the subject.
    const QString subject = firstValue(
        sql(QStringLiteral("INSERT INTO public.subjects (school_id, name, code) VALUES ($1::uuid, "
                           "'Science', 'SCI') RETURNING id"),
            {hill.school.id}),
        QStringLiteral("id"));
    // The link to the class is what makes a period for Science count as missing when a term is
    // prepared.
    sql(QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, subject_id) VALUES "
                       "($1::uuid, $2::uuid, $3::uuid) RETURNING id"),
        {hill.school.id, hill.classId, subject});
    return subject;
}

// What the snack bar says once it says expected, or what it said last when it never did.
QString snackBarText(QWidget* page, const QString& expected) {
    QString said;
    // The result of the wait is ignored on purpose: callers compare the returned text, so a
    // failure prints what the bar said instead of a bare false.
    waitUntil([&] {
        const app::SnackBar* bar = app::SnackBar::current(page);
        said = bar ? bar->message() : QString();
        return said == expected;
    });
    return said;
}

// The four count cards as drawn in a row: their labels, then their numbers.
QStringList counts(QWidget* page) {
    const QStringList texts = drawnTexts(page);
    // The first label marks the start of the cards, wherever it stands among the drawn texts.
    const qsizetype at = texts.indexOf(QStringLiteral("Assessment periods"));
    // Four labels and four numbers make eight texts. If the label is missing the list is empty,
    // and the comparison with countsOf() fails.
    return at < 0 ? QStringList() : texts.mid(at, 8);
}

QStringList countsOf(const char* periods, const char* open, const char* submitted,
                     const char* assignments) {
    // The labels come first and the numbers after them, in the order counts() reads. countsOf("1",
    // "1", "0", "1") thus means one period, one open, none submitted and one teaching assignment.
    return {QStringLiteral("Assessment periods"), QStringLiteral("Open"),
            QStringLiteral("Submitted"),          QStringLiteral("Teaching assignments"),
            QString::fromUtf8(periods),           QString::fromUtf8(open),
            QString::fromUtf8(submitted),         QString::fromUtf8(assignments)};
}

// Waits until the page shows its list again after a load.
::testing::AssertionResult listed(AppWindow& window, const QString& text) {
    // Passes on the AssertionResult rather than a bool, so that ASSERT_TRUE can print any reason
    // it carries.
    return drawsSoon(window.page(), text);
}

QString fieldText(QWidget* root, const QString& label) {
    QLineEdit* field = fieldLabelled(root, label);
    // A missing field yields a text naming its label, so the comparison fails readably instead of
    // reading through a null pointer.
    return field ? field->text() : QStringLiteral("<no field %1>").arg(label);
}

class AssessmentsPageTest : public ::testing::Test {
protected:
    // The order of the members matters: the period below is added to this school, and the window,
    // declared last, is destroyed first.
    MarksSchool hill = MarksSchool::create();
    // The id of the Mathematics period in Term 1, which the later tests look for in the tables and
    // in the route.
    QString mathsTerm1 = hill.addPeriod(hill.termId);
    // A page of 1012 pixels beside the menu and the help button's room.
    AppWindow window{1376, 900};

    QWidget* openAs(const StaffAccount& account) {
        window.signInAs(account);
        // EXPECT and not ASSERT, because an ASSERT cannot leave a function that returns a value.
        EXPECT_EQ(window.open(QStringLiteral("/assessments")), QStringLiteral("/assessments"));
        EXPECT_TRUE(listed(window, mathematics));
        return window.page();
    }
    // Finds the dialog shown at the moment of the call. A pointer kept from it may belong to a
    // dialog that has closed since.
    QWidget* dialog() { return shownDialog(&window.window); }
};

TEST_F(AssessmentsPageTest, AnAdministratorPreparesATermOnceAndCreatesAPeriodByHand) {
    // Gives the class a second subject without a period or a teacher, which produces both the
    // missing period and the remark about assignments in the preview.
    addScience(hill);
    QWidget* page = openAs(hill.school.admin);
    EXPECT_TRUE(showsText(page, QStringLiteral("Build curriculum-aligned assessments, then enter "
                                               "marks and publish results.")));
    // Science adds no teaching assignment, so the last count stays at 1.
    EXPECT_EQ(counts(page), countsOf("1", "1", "0", "1"));
    EXPECT_TRUE(showsText(page, QStringLiteral("Term 1 · 2026/2027 · Key Phase 4 · B7–B9")));

    // A preview that is not confirmed changes nothing.
    ASSERT_TRUE(press(page, QStringLiteral("Prepare term assessments")));
    ASSERT_TRUE(showsSoon(dialog(), QStringLiteral("Existing periods and marks are kept.")));
    EXPECT_EQ(optionsOf(dialog(), QStringLiteral("Term")),
              (QStringList{QStringLiteral("Term 2"), QStringLiteral("Term 1")}));
    EXPECT_EQ(optionsOf(dialog(), QStringLiteral("Assessment scheme")),
              (QStringList{QStringLiteral("Default: SBA /30 + Exams /70"),
                           QStringLiteral("Standard 30/70 (SBA /30 + Exams /70)")}));
    ASSERT_TRUE(chooseOption(dialog(), QStringLiteral("Term"), QStringLiteral("Term 1")));
    ASSERT_TRUE(press(dialog(), QStringLiteral("Review")));
    // Two subjects are taught in the class and one already has a period in Term 1, so 2 - 1 = 1 is
    // missing and 1 is kept.
    const QString firstPreview = QStringLiteral(
        "1 missing periods will be created.\n1 existing periods will be preserved.\n\n1 active "
        "class subjects have no active teacher assignment. Administrators can enter their marks; "
        "assign teachers to give them access.");
    // The preview is read with the term dialog open; the question follows it.
    ASSERT_TRUE(showsSoon(&window.window, firstPreview));
    EXPECT_TRUE(showsText(dialog(), QStringLiteral("Confirm term preparation")));
    ASSERT_TRUE(press(dialog(), QStringLiteral("Cancel")));
    // The button is drawn again once the page is done with the dialog; the table is read after
    // that.
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Prepare term assessments")));
    EXPECT_EQ(periodsOfTerm(hill.termId), 1);

    // Confirmed: only the missing period is made, on the scheme chosen.
    ASSERT_TRUE(press(page, QStringLiteral("Prepare term assessments")));
    // The dialog is a new one and remembers nothing of the cancelled round, so the term is chosen
    // again.
    ASSERT_TRUE(chooseOption(dialog(), QStringLiteral("Term"), QStringLiteral("Term 1")));
    ASSERT_TRUE(chooseOption(dialog(), QStringLiteral("Assessment scheme"),
                             QStringLiteral("Standard 30/70 (SBA /30 + Exams /70)")));
    ASSERT_TRUE(press(dialog(), QStringLiteral("Review")));
    ASSERT_TRUE(showsSoon(&window.window, firstPreview));
    ASSERT_TRUE(press(dialog(), QStringLiteral("Prepare")));
    const QString created =
        QStringLiteral("1 assessment periods created. 1 existing periods preserved.");
    EXPECT_EQ(snackBarText(page, created), created);
    ASSERT_TRUE(listed(window, scienceCard));
    // The Mathematics period from the fixture and the new one for Science.
    EXPECT_EQ(periodsOfTerm(hill.termId), 2);
    // Asked for again after the list has been loaded anew, in case the page widget is another one
    // now.
    page = window.page();
    EXPECT_EQ(counts(page), countsOf("2", "2", "0", "1"));

    // Again: nothing is missing and nothing new is made.
    ASSERT_TRUE(press(page, QStringLiteral("Prepare term assessments")));
    ASSERT_TRUE(chooseOption(dialog(), QStringLiteral("Term"), QStringLiteral("Term 1")));
    ASSERT_TRUE(press(dialog(), QStringLiteral("Review")));
    // With both subjects covered the preview says 0 and 2, yet it can still be confirmed.
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("0 missing periods will be created.\n2 "
                                                         "existing periods will be preserved.")));
    ASSERT_TRUE(press(dialog(), QStringLiteral("Prepare")));
    const QString nothingNew =
        QStringLiteral("0 assessment periods created. 2 existing periods preserved.");
    EXPECT_EQ(snackBarText(window.page(), nothingNew), nothingNew);
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Prepare term assessments")));
    // The count in the table shows that preparing twice makes no duplicates, which the message
    // alone would not prove.
    EXPECT_EQ(periodsOfTerm(hill.termId), 2);

    // One period by hand: the assignment's latest term and the 30/70 scheme come preselected.
    page = window.page();
    // This dialog is sent with the choices it opens with, so the three checks below also fix what
    // the new period is made from.
    ASSERT_TRUE(press(page, QStringLiteral("Create assessment")));
    ASSERT_TRUE(showsSoon(dialog(), QStringLiteral("Create assessment period")));
    EXPECT_EQ(dropDownLabelled(dialog(), QStringLiteral("Teaching assignment"))->currentText(),
              QStringLiteral("Basic 7 Gold · Mathematics · Abena Teacher"));
    EXPECT_EQ(dropDownLabelled(dialog(), QStringLiteral("Term"))->currentText(),
              QStringLiteral("Term 2"));
    EXPECT_EQ(dropDownLabelled(dialog(), QStringLiteral("Assessment scheme"))->currentText(),
              QStringLiteral("Standard 30/70 (SBA /30 + Exams /70) · Basic 2–9"));
    ASSERT_TRUE(press(dialog(), QStringLiteral("Create period")));
    const QString made = QStringLiteral("Assessment period created.");
    EXPECT_EQ(snackBarText(page, made), made);
    ASSERT_TRUE(listed(window, QStringLiteral("Term 2 · 2026/2027 · Key Phase 4 · B7–B9")));
    // Term 2 had no period before, as the preparations above were for Term 1.
    EXPECT_EQ(periodsOfTerm(hill.secondTermId), 1);
}

// From the keyboard alone: Return in "Prepare term assessments", which opens on its first drop-down
// and has no text field, reviews the term shown; Return in "Confirm term preparation" prepares it,
// as "Prepare" does: it confirms the review just asked for, and creating the missing periods keeps
// everything there is. Escape there gives "Cancel" and makes nothing.
TEST_F(AssessmentsPageTest, ReturnReviewsATermAndReturnAgainPreparesIt) {
    QWidget* page = openAs(hill.school.admin);
    ASSERT_TRUE(press(page, QStringLiteral("Prepare term assessments")));
    ASSERT_TRUE(showsSoon(dialog(), QStringLiteral("Existing periods and marks are kept.")));
    // Guarded, because a closed dialog deletes itself and the pointer then turns null instead of
    // dangling.
    QPointer<QWidget> choosing = dialog();
    // Waited for before the focus is read, as the first field receives it when the dialog opens.
    ASSERT_TRUE(waitUntilOpened(choosing));
    EXPECT_EQ(choosing->focusWidget(), dropDownLabelled(choosing, QStringLiteral("Term")));
    ASSERT_TRUE(keyOnOpened(choosing));
    // Term 2 is the term shown first. The class has Mathematics alone in this test, so one period
    // is missing and none exists.
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("1 missing periods will be created.\n0 "
                                                         "existing periods will be preserved.")));
    QPointer<QWidget> question = dialog();
    ASSERT_TRUE(showsText(question, QStringLiteral("Confirm term preparation")));
    ASSERT_TRUE(keyOnOpened(question, Qt::Key_Escape));
    // Either state means closed: the dialog may be hidden and still waiting to be deleted, or be
    // gone already.
    ASSERT_TRUE(waitUntil([&] { return !question || !question->isVisible(); }));
    EXPECT_EQ(periodsOfTerm(hill.secondTermId), 0);

    // The press is tried until it succeeds, since the button may not be back at once after Escape.
    // The wait ends at the first success, so the button is pressed once.
    ASSERT_TRUE(waitUntil([&] { return press(page, QStringLiteral("Prepare term assessments")); }));
    ASSERT_TRUE(showsSoon(dialog(), QStringLiteral("Existing periods and marks are kept.")));
    ASSERT_TRUE(keyOnOpened(dialog()));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Confirm term preparation")));
    question = dialog();
    // Checks which button Return stands for here; the message and the new row below show that the
    // term was prepared by it.
    EXPECT_EQ(returnOn(question), QStringLiteral("Prepare"));
    const QString created =
        QStringLiteral("1 assessment periods created. 0 existing periods preserved.");
    EXPECT_EQ(snackBarText(page, created), created);
    // The earlier count of 0 was taken after Escape, so this one period comes from Return.
    EXPECT_EQ(periodsOfTerm(hill.secondTermId), 1);
}

// Each check of a new period, reached by changing the school while the dialog is open.
TEST(AssessmentsPageRefusals, CreatingAPeriodSaysWhyTheBackendRefusedIt) {
    using Id = QString (*)(const MarksSchool&);
    struct Case {
        const char* change; // of the row whose id is $1
        // Picks the id from the school made for this case; the table is written before any school
        // exists.
        Id id;
        const char* refusal;
    };
    // Each statement breaks one condition for the new period: the assignment, the term, the term's
    // year, the subject's place in the class, and the administrator's own profile. The third moves
    // Term 2 to the year 2027/2028 of the same school, so the term still exists but no longer fits
    // the assignment.
    const Case cases[] = {
        {"DELETE FROM public.teacher_assignments WHERE id = $1::uuid RETURNING id",
         [](const MarksSchool& s) { return s.assignmentId; }, "Teaching assignment not found."},
        {"DELETE FROM public.terms WHERE id = $1::uuid RETURNING id",
         [](const MarksSchool& s) { return s.secondTermId; }, "Academic term not found."},
        {"UPDATE public.terms t SET academic_year_id = (SELECT y.id FROM public.academic_years y "
         "WHERE y.school_id = (SELECT school_id FROM public.academic_years WHERE id = "
         "t.academic_year_id) AND y.name = '2027/2028') WHERE t.id = $1::uuid RETURNING t.id",
         [](const MarksSchool& s) { return s.secondTermId; },
         "The selected term does not belong to the assignment academic year."},
        {"UPDATE public.class_subjects SET active = false WHERE class_id = $1::uuid RETURNING id",
         [](const MarksSchool& s) { return s.classId; },
         "This subject is not active for the selected class."},
        {"DELETE FROM public.school_users WHERE id = $1::uuid RETURNING id",
         [](const MarksSchool& s) { return s.school.admin.userId; },
         "Your school profile could not be found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // A school for each case, since the statements delete or change rows the next case needs.
        const MarksSchool hill = MarksSchool::create({});
        // Gives the list a Mathematics card, which is the text waited for when the page opens.
        hill.addPeriod(hill.termId);
        // The year the third case moves its term to; that statement finds it by this name.
        hill.school.addYear(QStringLiteral("2027/2028"));
        // Makes the school's original year the current one, whatever adding another year has set.
        sql(QStringLiteral("UPDATE public.academic_years SET is_current = true WHERE id = "
                           "$1::uuid RETURNING id"),
            {hill.yearId});
        AppWindow window(1280, 900);
        window.signInAs(hill.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/assessments")), QStringLiteral("/assessments"));
        ASSERT_TRUE(drawsSoon(window.page(), mathematics));
        QWidget* page = window.page();
        ASSERT_TRUE(press(page, QStringLiteral("Create assessment")));
        QWidget* dialog = shownDialog(&window.window);
        ASSERT_TRUE(showsSoon(dialog, QStringLiteral("Create assessment period")));
        // The statements about a term change Term 2, so it has to be the one the dialog is about
        // to send.
        ASSERT_EQ(dropDownLabelled(dialog, QStringLiteral("Term"))->currentText(),
                  QStringLiteral("Term 2"));
        // Changed after the dialog has loaded its choices. It goes on offering what is no longer
        // valid, so the refusal has to come from the backend.
        sql(QString::fromUtf8(c.change), {c.id(hill)});
        ASSERT_TRUE(press(dialog, QStringLiteral("Create period")));
        // Told in the dialog, which stays open with the choices made.
        const QString refusal = QString::fromUtf8(c.refusal);
        EXPECT_TRUE(showsSoon(dialog, refusal));
        // A refusal must leave nothing behind. Where the term itself was deleted, its id matches
        // no period and the count is 0 too.
        EXPECT_EQ(periodsOfTerm(hill.secondTermId), 0);
    }
}

TEST_F(AssessmentsPageTest, ABlueprintKeepsItsRowsUntilItIsSaved) {
    QWidget* page = openAs(hill.school.admin);
    ASSERT_TRUE(clickNear(page, mathematics, QStringLiteral("NaCCA blueprint")));
    ASSERT_TRUE(showsSoon(dialog(), QStringLiteral("NaCCA assessment blueprint")));
    // Guarded: a dialog deletes itself once it has closed.
    QPointer<QWidget> blueprint = dialog();
    EXPECT_TRUE(showsText(blueprint, QStringLiteral("Common Core Programme (CCP) · Junior High "
                                                    "School · Key Phase 4")));
    EXPECT_TRUE(showsText(blueprint, QStringLiteral("Basic 7 Gold · Mathematics")));
    EXPECT_EQ(dropDownLabelled(blueprint, QStringLiteral("Assessment purpose"))->currentText(),
              QStringLiteral("Assessment of Learning (AoL)"));
    EXPECT_EQ(dropDownLabelled(blueprint, QStringLiteral("Assessment mode"))->currentText(),
              QStringLiteral("End-of-Term Examination"));
    // Duration and total marks come filled in with valid numbers, so the missing coverage row is
    // what makes the first save fail.
    EXPECT_EQ(fieldText(blueprint, QStringLiteral("Duration (min)")), QStringLiteral("90"));
    EXPECT_EQ(fieldText(blueprint, QStringLiteral("Total marks")), QStringLiteral("70.0"));
    EXPECT_TRUE(showsText(blueprint, QStringLiteral("No coverage rows yet.")));

    const QString invalid = QStringLiteral(
        "Enter valid duration and total marks, and add at least one curriculum coverage row.");
    ASSERT_TRUE(press(blueprint, QStringLiteral("Save blueprint")));
    EXPECT_EQ(snackBarText(page, invalid), invalid);

    // A first row with references and a competence; marks of 0 are refused in the row's dialog.
    ASSERT_TRUE(press(blueprint, QStringLiteral("Add coverage")));
    // Opened on top of the blueprint, so dialog() now gives this one. The pointer is used while
    // this dialog is open and is set again for the next row.
    QWidget* coverage = dialog();
    ASSERT_TRUE(showsSoon(coverage, QStringLiteral("Add curriculum coverage")));
    EXPECT_EQ(fieldText(coverage, QStringLiteral("Marks")), QStringLiteral("1"));
    // The spaces around the word must be gone in the row's line and in the stored strand.
    typeInto(coverage, QStringLiteral("Strand"), QStringLiteral(" Number "));
    typeInto(coverage, QStringLiteral("Sub-strand"), QStringLiteral("Fractions"));
    typeInto(coverage, QStringLiteral("Content standard code"), QStringLiteral("B7.1.2"));
    typeInto(coverage, QStringLiteral("Indicator code"), QStringLiteral("B7.1.2.1"));
    typeInto(coverage, QStringLiteral("Marks"), QStringLiteral("0"));
    // A competence is switched on by its long caption and stored by its short code, which is
    // checked in the table below.
    ASSERT_TRUE(press(coverage, QStringLiteral("CP · Critical Thinking and Problem Solving")));
    ASSERT_TRUE(press(coverage, QStringLiteral("Save coverage")));
    const QString noMarks = QStringLiteral("Enter marks greater than zero.");
    EXPECT_EQ(snackBarText(page, noMarks), noMarks);
    // A refused row leaves its dialog open, so correcting the marks is enough and the other fields
    // need not be typed again.
    ASSERT_TRUE(coverage->isVisible());
    typeInto(coverage, QStringLiteral("Marks"), QStringLiteral("2"));
    ASSERT_TRUE(press(coverage, QStringLiteral("Save coverage")));
    ASSERT_TRUE(drawsSoon(blueprint, QStringLiteral("B7.1.2 · B7.1.2.1")));
    // Item type and level were not touched, so "Short answer" and "Apply" are the values the
    // dialog starts with. The marks typed as 2 are shown with one decimal.
    EXPECT_TRUE(showsText(blueprint, QStringLiteral("Number · Fractions · Short answer · Apply · "
                                                    "2.0 mark(s)")));
    // A second row without references; both go out in one save.
    ASSERT_TRUE(press(blueprint, QStringLiteral("Add coverage")));
    coverage = dialog();
    ASSERT_TRUE(showsSoon(coverage, QStringLiteral("Add curriculum coverage")));
    ASSERT_TRUE(
        chooseOption(coverage, QStringLiteral("Item type"), QStringLiteral("Essay / theory")));
    typeInto(coverage, QStringLiteral("Marks"), QStringLiteral("3.5"));
    ASSERT_TRUE(press(coverage, QStringLiteral("Save coverage")));
    // Without strand and sub-strand the line begins with the item type; no empty parts or
    // separators stand before it.
    ASSERT_TRUE(showsSoon(blueprint, QStringLiteral("Essay / theory · Apply · 3.5 mark(s)")));
    typeInto(blueprint, QStringLiteral("Duration (min)"), QStringLiteral("45"));
    ASSERT_TRUE(press(blueprint, QStringLiteral("Save blueprint")));
    const QString saved = QStringLiteral("NaCCA assessment blueprint saved.");
    EXPECT_EQ(snackBarText(page, saved), saved);
    ASSERT_TRUE(waitUntil([&] { return !blueprint || !blueprint->isVisible(); }));
    // One row comes back for each coverage row, with the blueprint's own columns repeated in it.
    // That is why the duration can be read from the first. Sorting by sequence number puts the row
    // added first at index 0.
    const QJsonArray items =
        sql(QStringLiteral("SELECT i.sequence_no, i.strand, i.marks, i.core_competences, "
                           "b.duration_minutes, b.curriculum_version FROM "
                           "public.assessment_blueprint_items i JOIN public.assessment_blueprints "
                           "b ON b.id = i.blueprint_id WHERE b.assessment_period_id = $1::uuid "
                           "ORDER BY i.sequence_no"),
            {mathsTerm1});
    // Must stop the test if it fails, since the lines below read both rows by index.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("strand")), QStringLiteral("Number"));
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("core_competences")).toArray(),
              QJsonArray{QStringLiteral("CP")});
    // Rows are numbered from 1 in the order they were added, so the second has number 2.
    EXPECT_EQ(items.at(1).toObject().value(QStringLiteral("sequence_no")).toInt(), 2);
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("duration_minutes")).toInt(), 45);
    // The field was left empty, and that is stored as null and not as an empty text.
    EXPECT_TRUE(items.at(0).toObject().value(QStringLiteral("curriculum_version")).isNull());

    // Opened again: the stored blueprint. A row is removed and another added, then the save is
    // refused because the period went meanwhile: the dialog stays with everything typed.
    ASSERT_TRUE(clickNear(window.page(), mathematics, QStringLiteral("NaCCA blueprint")));
    // Waits for a stored row rather than the title, so the test goes on once the saved blueprint
    // has been read.
    ASSERT_TRUE(showsSoon(dialog(), QStringLiteral("Number · Fractions")));
    blueprint = dialog();
    EXPECT_EQ(fieldText(blueprint, QStringLiteral("Duration (min)")), QStringLiteral("45"));
    ASSERT_TRUE(
        clickNear(blueprint, QStringLiteral("B7.1.2 · B7.1.2.1"), QStringLiteral("Remove")));
    // The removed row must be off the screen before another is added, or a later check could not
    // tell old from new.
    ASSERT_TRUE(waitUntil([&] { return !showsText(blueprint, QStringLiteral("B7.1.2.1")); }));
    ASSERT_TRUE(press(blueprint, QStringLiteral("Add coverage")));
    coverage = dialog();
    ASSERT_TRUE(showsSoon(coverage, QStringLiteral("Add curriculum coverage")));
    // Just the standard's code is given. The row then reads "B7.2.1 · ", with the separator kept
    // and nothing after it, and that is the text looked for below.
    typeInto(coverage, QStringLiteral("Content standard code"), QStringLiteral("B7.2.1"));
    ASSERT_TRUE(press(coverage, QStringLiteral("Save coverage")));
    ASSERT_TRUE(drawsSoon(blueprint, QStringLiteral("B7.2.1 · ")));
    typeInto(blueprint, QStringLiteral("Curriculum version / reference"),
             QStringLiteral("NaCCA 2020"));
    // Deleted behind the open dialog, so the page still holds the id of a period that no longer
    // exists.
    sql(QStringLiteral("DELETE FROM public.assessment_periods WHERE id = $1::uuid RETURNING id"),
        {mathsTerm1});
    ASSERT_TRUE(press(blueprint, QStringLiteral("Save blueprint")));
    const QString refused = QStringLiteral("You are not assigned to this assessment.");
    EXPECT_EQ(snackBarText(page, refused), refused);
    // The button's caption is back once the save has ended, so the checks below see the dialog
    // after the refusal.
    ASSERT_TRUE(drawsSoon(blueprint, QStringLiteral("Save blueprint")));
    EXPECT_TRUE(blueprint->isVisible());
    // Three kinds of work must survive: the stored row left alone, the row added since, and the
    // text typed into a field.
    EXPECT_TRUE(showsText(blueprint, QStringLiteral("Essay / theory · Apply · 3.5 mark(s)")));
    EXPECT_TRUE(findWidgetByText(blueprint, QStringLiteral("B7.2.1 · ")));
    EXPECT_EQ(fieldText(blueprint, QStringLiteral("Curriculum version / reference")),
              QStringLiteral("NaCCA 2020"));
    ASSERT_TRUE(press(blueprint, QStringLiteral("Cancel")));
}

TEST_F(AssessmentsPageTest, PeriodsLeadToMarksResultsAndTheQuestionGenerator) {
    const QString scienceId = addScience(hill);
    // A period in the same term for a subject the teacher is not assigned to, so there is
    // something the list has to leave out.
    sql(QStringLiteral("INSERT INTO public.assessment_periods (school_id, term_id, class_id, "
                       "subject_id, scheme_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, "
                       "$5::uuid) RETURNING id"),
        {hill.school.id, hill.termId, hill.classId, scienceId, hill.schemeId});

    // A teacher sees the periods of their own scope and no administrator action.
    QWidget* page = openAs(hill.teacher);
    EXPECT_FALSE(showsText(page, scienceCard));
    EXPECT_EQ(buttonShowing(page, QStringLiteral("Prepare term assessments")), nullptr);
    EXPECT_EQ(buttonShowing(page, QStringLiteral("Create assessment")), nullptr);
    // The term holds two periods, yet the cards count one: the figures follow the teacher's scope
    // just as the list does.
    EXPECT_EQ(counts(page), countsOf("1", "1", "0", "1"));

    struct Case {
        const char* button;
        const char* path;
        // True for the buttons on a period's card, which take that period along; the question
        // generator is opened from the page itself.
        bool withPeriod;
    };
    const Case cases[] = {
        {"Enter marks", "/marks", true},
        {"Results", "/results", true},
        {"Question generator", "/ai-question-generator", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The button of the round before has left this page, so each round opens it again.
        ASSERT_EQ(window.open(QStringLiteral("/assessments")), QStringLiteral("/assessments"));
        ASSERT_TRUE(listed(window, mathematics));
        if (c.withPeriod)
            ASSERT_TRUE(clickNear(window.page(), mathematics, QString::fromUtf8(c.button)));
        else
            ASSERT_TRUE(press(window.page(), QString::fromUtf8(c.button)));
        // The route may change after the click has returned, so it is polled before the query is
        // read.
        ASSERT_TRUE(waitUntil([&] { return window.currentPath() == QLatin1String(c.path); }));
        const router::Router* router = router::Router::of(window.page());
        ASSERT_NE(router, nullptr);
        // The link has to carry the id of the very period whose card was pressed. For the question
        // generator the value must be absent, which is not the same as empty.
        EXPECT_EQ(router->currentLocation().queryValue(QStringLiteral("period")),
                  c.withPeriod ? std::optional<QString>(mathsTerm1) : std::nullopt);
    }
}

} // namespace
} // namespace velmora::test
