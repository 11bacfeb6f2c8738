// The AI question generator and the question bank review against the local backend, offscreen,
// clicking what a user sees: a teacher drafts, corrects and saves questions; a reviewer corrects
// and approves them, reaches the last of many drafts with End, and the empty review list is drawn
// whole at every width.
#include "app/core/exams/ai_question_service.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "app/widgets/snack_bar.h"
#include "tests/support/exam_school.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Each test works through a real window: it signs an account in, opens a page, presses and types
// through the shared helpers, and polls until the expected text is drawn, since the backend
// answers later than the click. What a test then claims about saved questions is read back from
// question_bank with SQL, so stored rows are checked and not just the screen. The fixture gives
// each test its own school and window, so drafts of one test do not mix with those of another.
// Messages are taken from the snack bar that is current for the page; with no bar the text is
// empty.
QString snackMessage(QWidget* anywhere) {
    const app::SnackBar* bar = app::SnackBar::current(anywhere);
    return bar ? bar->message() : QString();
}

// Text that does not parse as a JSON object comes back as an empty object without an error, so a
// slip in a literal shows up later, as missing texts on the page.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The visible multi-line fields captioned label, in reading order.
QList<QPlainTextEdit*> areas(QWidget* root, const QString& label) {
    QList<QPlainTextEdit*> found;
    // findChildren() follows the widget tree, which need not be the order on screen, so the
    // matches are sorted by height below.
    for (QPlainTextEdit* area : root->findChildren<QPlainTextEdit*>()) {
        if (area->accessibleName() == label && area->isVisible())
            found.append(area);
    }
    // Global positions make fields of different cards comparable, as each card has its own
    // coordinates. Fields at the same height keep the order in which they were found.
    std::stable_sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    return found;
}

int visibleFields(QWidget* root, const QString& label) {
    int count = 0;
    // Hidden fields are left out, so the result is the number of cards that show this option and
    // not the number of fields built.
    for (QLineEdit* field : root->findChildren<QLineEdit*>())
        count += field->accessibleName() == label && field->isVisible() ? 1 : 0;
    return count;
}

class AIQuestionPagesTest : public ::testing::Test {
protected:
    // Declared before the window: members are built in this order and destroyed in reverse, so the
    // school's accounts outlive the window signed in with them.
    ExamSchool exams = ExamSchool::create(QStringLiteral("Draft Hill School"));
    AppWindow window{1280, 900};

    // The whole window rather than the page: the review dialog is looked for from here.
    QWidget* root() { return &window.window; }
    // Returns void because the ASSERT macros leave the function with a plain return. The ready
    // text should be one that appears once the page can be used, as the tests act on it right
    // afterwards.
    void openAs(const StaffAccount& account, const QString& path, const QString& ready) {
        window.signInAs(account);
        ASSERT_EQ(window.open(path), path);
        ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), ready); }));
    }
    // Looks once, without waiting. It suits texts that must already be there, or a condition
    // inside waitUntil; a text still on its way needs waitFor.
    bool shows(const QString& text) { return showsText(window.page(), text); }
    bool waitFor(const QString& text) {
        return waitUntil([&] { return showsText(window.page(), text); });
    }
    // The message must match exactly, including the count of saved questions.
    bool waitForMessage(const QString& message) {
        return waitUntil([&] { return snackMessage(window.page()) == message; });
    }
    QJsonArray drafts() {
        return TestBackend::get().sql(
            QStringLiteral("SELECT question_text, class_id, subject_id, marks::float8 AS marks, "
                           "approved FROM public.question_bank WHERE school_id = $1::uuid AND "
                           "source = 'ai' ORDER BY created_at, question_text"),
            {exams.school.id});
    }
};

TEST_F(AIQuestionPagesTest, TeacherGeneratesCorrectsAndSavesDraftsUnderTheGenerationsClass) {
    openAs(exams.teacher, QStringLiteral("/ai-question-generator"), QStringLiteral("Topic *"));
    // The class with the highest level comes first and is chosen.
    EXPECT_EQ(optionsOf(window.page(), QStringLiteral("Class")),
              (QStringList{QStringLiteral("Basic 8"), QStringLiteral("Basic 7")}));
    EXPECT_FALSE(shows(QStringLiteral("Review generated questions")));

    // A topic of spaces alone counts as missing. Subject and class are never chosen in this test
    // before generating, so both have to come preselected for the later request to succeed.
    typeInto(window.page(), QStringLiteral("Topic *"), QStringLiteral("   "));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Generate questions")));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Select a subject and class, then enter a topic.")));
    typeInto(window.page(), QStringLiteral("Topic *"), QStringLiteral("Fractions"));
    // No number, zero and a negative number share one message, and the form can be corrected and
    // sent again after each.
    for (const QString& marks :
         {QStringLiteral("two"), QStringLiteral("0"), QStringLiteral("-1")}) {
        typeInto(window.page(), QStringLiteral("Marks per question"), marks);
        ASSERT_TRUE(press(window.page(), QStringLiteral("Generate questions")));
        ASSERT_TRUE(waitForMessage(QStringLiteral("Marks per question must be greater than zero.")))
            << marks.toStdString();
        // Refused before any request: the button never turned to "Generating…".
        EXPECT_NE(buttonShowing(window.page(), QStringLiteral("Generate questions")), nullptr);
    }
    // The spaces around the number must not matter: the cards show 0.5 and the rows store 0.5.
    typeInto(window.page(), QStringLiteral("Marks per question"), QStringLiteral(" 0.5 "));
    ASSERT_TRUE(choose(window.page(), QStringLiteral("Number of questions"), QStringLiteral("5")));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Generate questions")));
    ASSERT_TRUE(waitFor(QStringLiteral("Review generated questions")));
    // The heading and the fields are waited for separately, so the counts below are taken once the
    // five requested questions are drawn.
    ASSERT_TRUE(
        waitUntil([&] { return areas(window.page(), QStringLiteral("Question")).size() == 5; }));
    // Five questions with options A to D give five fields for the first letter, five for the last
    // and none for E.
    EXPECT_EQ(visibleFields(window.page(), QStringLiteral("Option A")), 5);
    EXPECT_EQ(visibleFields(window.page(), QStringLiteral("Option D")), 5);
    EXPECT_EQ(visibleFields(window.page(), QStringLiteral("Option E")), 0);
    EXPECT_TRUE(shows(QStringLiteral("multiple_choice · medium")));
    EXPECT_TRUE(shows(QStringLiteral("0.5 mark(s)")));

    // The topmost card, as areas() sorts by height. One of the five questions is corrected and the
    // others stay as generated.
    QPlainTextEdit* first = areas(window.page(), QStringLiteral("Question")).first();
    // Selected first so that the typed question replaces the generated text instead of being added
    // to it.
    first->selectAll();
    QTest::keyClicks(first, QStringLiteral("Which fraction equals one half?"));

    // The class changes after generating: the drafts still go to the class they were made for.
    ASSERT_TRUE(choose(window.page(), QStringLiteral("Class"), QStringLiteral("Basic 7")));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Save as drafts")));
    ASSERT_TRUE(
        waitForMessage(QStringLiteral("Saved 5 AI questions to the Question Bank as drafts.")));
    // Saving empties the review but keeps the form, so the teacher can generate again on the same
    // topic.
    ASSERT_TRUE(waitUntil([&] { return !shows(QStringLiteral("Review generated questions")); }));
    EXPECT_EQ(fieldLabelled(window.page(), QStringLiteral("Topic *"))->text(),
              QStringLiteral("Fractions"));
    const QJsonArray rows = drafts();
    ASSERT_EQ(rows.size(), 5);
    QStringList texts;
    for (const QJsonValue& row : rows) {
        // The drop-down stands on Basic 7 by now, so taking the class from the form at the time of
        // saving would fail here.
        EXPECT_EQ(row.toObject().value(QStringLiteral("class_id")).toString(), exams.basic8);
        // 0.5 has an exact binary form, so comparing doubles for equality is sound here.
        EXPECT_EQ(row.toObject().value(QStringLiteral("marks")).toDouble(), 0.5);
        texts.append(row.toObject().value(QStringLiteral("question_text")).toString());
    }
    // Searched for anywhere in the list: the rows are ordered by time and then by text, so the
    // corrected question need not come first.
    EXPECT_TRUE(texts.contains(QStringLiteral("Which fraction equals one half?")));
}

// Every width keeps the generator inside the page: on a phone "Save as drafts" stands under the
// review's title, wider windows keep it beside.
TEST_F(AIQuestionPagesTest, GeneratedQuestionsStayInsideThePageAtEveryWidth) {
    openAs(exams.teacher, QStringLiteral("/ai-question-generator"), QStringLiteral("Topic *"));
    typeInto(window.page(), QStringLiteral("Topic *"), QStringLiteral("Fractions"));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Generate questions")));
    ASSERT_TRUE(waitFor(QStringLiteral("Review generated questions")));

    // The flag tells whether the save button is expected below the title at that width. The order
    // from wide to narrow matters, as the loop explains.
    const struct {
        int width;
        bool saveUnder;
    } widths[] = {{1280, false}, {800, false}, {420, true}};
    for (const auto& [width, saveUnder] : widths) {
        window.resize(width, 900);
        // From wider to narrower, as a user drags the window: a wide window is kept at least as
        // wide as the side bar and the page need.
        ASSERT_EQ(window.window.width(), width);
        QWidget* page = window.page();
        ASSERT_TRUE(drawsSoon(page, QStringLiteral("Review generated questions"))) << width;
        EXPECT_EQ(cutAtRightEdge(page), QStringList()) << width;
        // Looked up again for each width, after the title has been drawn there, so no pointer from
        // an earlier layout is used.
        QWidget* title = findWidgetByText(page, QStringLiteral("Review generated questions"));
        QWidget* save = buttonShowing(page, QStringLiteral("Save as drafts"));
        // Both are needed before their positions are mapped; a null pointer would end the test
        // program instead of failing one test.
        ASSERT_TRUE(title && save) << width;
        // The first height below the title, in page coordinates. With a title at 100 that is 30
        // high this is 130: a button starting at 130 counts as under it, one starting at 104 as
        // beside it.
        const int titleBottom = title->mapTo(page, QPoint(0, title->height())).y();
        EXPECT_EQ(save->mapTo(page, QPoint()).y() >= titleBottom, saveUnder) << width;
    }
}

// With nothing to review, the empty card's heading and line are drawn whole for either role, on a
// wide window and at a phone's width, as the application draws them.
TEST_F(AIQuestionPagesTest, TheEmptyReviewListIsDrawnWholeAtEveryWidth) {
    app::initResources();
    // Fonts and sizes from the theme decide how much room a text needs, so without it the check
    // for cut texts would measure another look. It is set on the application object and not on
    // this window alone.
    app::AppTheme::apply(*qApp);
    // Pointers spare copies of the accounts; both belong to the fixture and outlive the loop.
    for (const StaffAccount* account : {&exams.school.admin, &exams.teacher}) {
        SCOPED_TRACE(account->email.toStdString());
        // The second account signs in on the same window, which the first round has left 420
        // pixels wide.
        openAs(*account, QStringLiteral("/question-bank"),
               QStringLiteral("No AI drafts waiting for review."));
        for (const int width : {1366, 420}) {
            window.resize(width, 900);
            EXPECT_EQ(textsDrawnShort(window.page()), QStringList()) << width;
        }
    }
}

// Many drafts, a third of them with guidance and so taller: End pressed in the first draft takes
// the reviewer to the last one, its buttons in reach and the card whole in view, however the
// cards measured on the way change the height of the page.
TEST_F(AIQuestionPagesTest, EndTakesTheReviewerToTheLastOfManyDrafts) {
    // Row n asks for n + 1 and is n minutes old, so Draft 001 is the newest and Draft 120 the
    // oldest and last. For n = 3 the text is "Draft 003: what is 3 and one?", the options are 4,
    // 3, 5 and 0, the answer is 4 and guidance is set, as 3 divides by 3. Padding to three digits
    // keeps a search for Draft 001 from matching another draft.
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.question_bank (school_id, subject_id, class_id, question_text, "
            "question_type, options, correct_answer, explanation, source, approved, created_by, "
            "created_at) SELECT $1::uuid, $2::uuid, $3::uuid, 'Draft ' || lpad(n::text, 3, '0') "
            "|| ': what is ' || n || ' and one?', 'multiple_choice', jsonb_build_array((n + "
            "1)::text, n::text, (n + 2)::text, '0'), (n + 1)::text, CASE WHEN n % 3 = 0 THEN "
            "'Count on by one.' ELSE '' END, 'ai', false, $4::uuid, now() - n * interval '1 "
            "minute' FROM generate_series(1, 120) n RETURNING id"),
        {exams.school.id, exams.mathematics, exams.basic7, exams.school.admin.userId});
    openAs(exams.school.admin, QStringLiteral("/question-bank"), QStringLiteral("Draft 001"));
    // Qt reports a focus widget for the active window only, so without this the focus check at the
    // end would see none.
    window.window.activateWindow();
    QWidget* first = buttonNear(window.page(), QStringLiteral("Draft 001: what is 1 and one?"),
                                QStringLiteral("Edit"));
    ASSERT_NE(first, nullptr);
    // The key press has to start from a focused button in the first card, as it does for someone
    // moving with the keyboard.
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_End);
    // Cards measured on the way change the height of the page, so positions are read once the
    // layout has come to rest.
    ASSERT_TRUE(layoutSettles(&window.window));
    QWidget* last = buttonNear(window.page(), QStringLiteral("Draft 120: what is 120 and one?"),
                               QStringLiteral("Edit"));
    ASSERT_NE(last, nullptr) << "the last draft is not drawn";
    // Focus moves from Edit in the first card to the same button in the last one.
    EXPECT_EQ(QApplication::focusWidget(), last);
    // Focus alone is not enough: the view must also have scrolled to the card and its button.
    EXPECT_TRUE(showsTextInView(window.page(), QStringLiteral("Draft 120")));
    EXPECT_TRUE(drawnInView(last));
}

TEST_F(AIQuestionPagesTest, ReviewerCorrectsAndApprovesDrafts) {
    app::exams::AIQuestionService drafting(*exams.teacher.client);
    // Saved through the teacher's own client and finished before the reviewer opens the page, so
    // the first load already holds both drafts. The second one gives just its text, which is why
    // the page shows it with an empty answer and 1 mark.
    runTask(drafting.saveDrafts(
        exams.mathematics, exams.basic7,
        QJsonArray{json(R"({"question_text":"Pick the even number.","options":["Three","Four"],
                            "correct_answer":"Four","explanation":"Even numbers end in 0, 2, 4, 6 or 8.",
                            "marks":2,"difficulty":"easy"})"),
                   json(R"({"question_text":"Define a prime number."})")}));
    openAs(exams.school.admin, QStringLiteral("/question-bank"),
           QStringLiteral("Question Bank Review"));
    ASSERT_TRUE(waitFor(QStringLiteral("Pick the even number.")));
    for (const QString& text :
         {QStringLiteral("Mathematics · Basic 7"), QStringLiteral("A. Three"),
          QStringLiteral("B. Four"), QStringLiteral("Answer: Four · 2 mark(s)"),
          QStringLiteral("Guidance: Even numbers end in 0, 2, 4, 6 or 8."),
          QStringLiteral("Define a prime number."), QStringLiteral("Answer:  · 1 mark(s)")})
        EXPECT_TRUE(shows(text)) << text.toStdString();
    // Without guidance, no guidance line: one for the two drafts.
    EXPECT_EQ(drawnTexts(window.page()).filter(QStringLiteral("Guidance: ")).size(), 1);

    // Cancel sends nothing; "Save review" with marks that are no number saves 1.
    ASSERT_TRUE(
        clickNear(window.page(), QStringLiteral("Pick the even number."), QStringLiteral("Edit")));
    ASSERT_TRUE(waitUntil([&] { return showsText(root(), QStringLiteral("Review AI question")); }));
    // The dialog offers as many option fields as the draft has options: two, so B is there and C
    // is not.
    EXPECT_EQ(visibleFields(root(), QStringLiteral("Option B")), 1);
    EXPECT_EQ(visibleFields(root(), QStringLiteral("Option C")), 0);
    ASSERT_TRUE(press(shownDialog(root()), QStringLiteral("Cancel")));
    // The first dialog must be gone before Edit is pressed again, or the next wait would be met by
    // its title.
    ASSERT_TRUE(
        waitUntil([&] { return !showsText(root(), QStringLiteral("Review AI question")); }));
    ASSERT_TRUE(
        clickNear(window.page(), QStringLiteral("Pick the even number."), QStringLiteral("Edit")));
    ASSERT_TRUE(waitUntil([&] { return showsText(root(), QStringLiteral("Review AI question")); }));
    // The correct answer is Four, which is option B, so changing option A leaves the answer as it
    // was.
    typeInto(shownDialog(root()), QStringLiteral("Option A"), QStringLiteral("Seven"));
    typeInto(shownDialog(root()), QStringLiteral("Marks"), QStringLiteral("many"));
    ASSERT_TRUE(press(shownDialog(root()), QStringLiteral("Save review")));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Question updated.")));
    ASSERT_TRUE(waitFor(QStringLiteral("A. Seven")));
    // The draft started with 2 marks, so the 1 shown here comes from this save.
    EXPECT_TRUE(shows(QStringLiteral("Answer: Four · 1 mark(s)")));

    ASSERT_TRUE(clickNear(window.page(), QStringLiteral("Pick the even number."),
                          QStringLiteral("Approve")));
    ASSERT_TRUE(waitForMessage(
        QStringLiteral("Question approved and moved into the usable Question Bank.")));
    // An approved question leaves the list, which is what lets the list run empty below.
    ASSERT_TRUE(waitUntil([&] { return !shows(QStringLiteral("Pick the even number.")); }));
    ASSERT_TRUE(clickNear(window.page(), QStringLiteral("Define a prime number."),
                          QStringLiteral("Approve")));
    // The emptied list is waited for, as the snack bar may still hold the message of the first
    // approval.
    ASSERT_TRUE(waitFor(QStringLiteral("No AI drafts waiting for review.")));
    EXPECT_TRUE(shows(QStringLiteral(
        "Generate questions from the AI Question Generator when you need a new draft set.")));
    for (const QJsonValue& row : drafts())
        EXPECT_TRUE(row.toObject().value(QStringLiteral("approved")).toBool());
}

} // namespace
} // namespace velmora::test
