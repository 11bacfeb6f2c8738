// The examinations page against the local backend, offscreen, clicking what a user sees: a
// teacher builds a paper in its teaching scope and submits it; an administrator publishes,
// reopens, archives, deletes and prints.
#include "app/core/exams/exam_service.h"
#include "app/widgets/selectable_tile.h"
#include "app/widgets/snack_bar.h"
#include "platform/documents/document_presenter.h"
#include "platform/documents/pdf_document.h"
#include "platform/host/plugin_registry.h"
#include "tests/support/exam_school.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::exams::ExamQuestion;
using app::exams::ExamService;

// The printing facility of a user who picks A5 landscape in the print dialog and prints to a
// file.
class PrintToFile : public documents::DocumentPresenter {
public:
    explicit PrintToFile(QString path)
        : m_path(std::move(path)) {}

    QString jobName;
    // The test polls this to learn that a job came through. It goes up before the file is written,
    // but nothing in the coroutine body suspends, so the polling test sees the count once the
    // write has run.
    int jobs = 0;

    QCoro::Task<bool> printOnChosenFormat(QString name, LayoutRequest layout, QWidget*) override {
        jobName = name;
        ++jobs;
        // A5 is 420 by 595 points upright, so landscape gives 595 by 420, the page size the
        // printing test measures in the file.
        const QPageLayout chosen(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF());
        QFile file(m_path);
        file.open(QIODevice::WriteOnly);
        // The layout callback is run with the chosen format rather than handed a finished
        // document. The file therefore shows whether the page lays the paper out for the format
        // the user picked.
        file.write(layout(chosen).toPdf());
        co_return true;
    }
    // The other ways out of the presenter write no file and leave the job count alone. A page that
    // printed through one of them would keep the test waiting for its first job until the wait
    // fails.
    QCoro::Task<bool> print(documents::PdfDocument, QString, QWidget*) override { co_return false; }
    QCoro::Task<void> preview(documents::PdfDocument, QWidget*) override { co_return; }
    QCoro::Task<bool> save(QByteArray, QString, QWidget*) override { co_return false; }

private:
    QString m_path;
};

// With no bar showing the result is an empty string, so a caller needs no null check, but an
// expected message must not be empty itself.
QString snackMessage(QWidget* anywhere) {
    const app::SnackBar* bar = app::SnackBar::current(anywhere);
    return bar ? bar->message() : QString();
}

// The whole message has to match, not a part of it. A bar still showing the same words from an
// earlier action satisfies the wait at once, so two equal messages in a row can't be told apart
// this way.
bool waitForMessage(QWidget* anywhere, const QString& message) {
    return waitUntil([&] { return snackMessage(anywhere) == message; });
}

// The enabled icon buttons whose tool tip is the text, in reading order.
QList<QToolButton*> iconButtons(QWidget* root, const QString& toolTip) {
    QList<QToolButton*> found;
    // The search goes through the whole tree below root and returns the buttons in object order,
    // which need not be the order on screen.
    for (QToolButton* button : root->findChildren<QToolButton*>()) {
        // Being visible is the condition here. A button that is shown but disabled stays in the
        // list, and the question bank check depends on that when it reads isEnabled from the
        // result.
        if (button->toolTip() == toolTip && button->isVisible())
            found.append(button);
    }
    // Only the height on screen is compared, and global positions make buttons with different
    // parents comparable. Buttons at the same height keep the order in which they were found.
    std::stable_sort(found.begin(), found.end(), [](QToolButton* a, QToolButton* b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    return found;
}

// The index counts from 0 down the page. The function returns void because gtest's fatal
// assertions require it. A failed assertion ends this helper, not the test that called it, and the
// same holds for choose and write.
void clickIcon(QWidget* root, const QString& toolTip, int index = 0) {
    const QList<QToolButton*> buttons = iconButtons(root, toolTip);
    ASSERT_GT(buttons.size(), index) << toolTip.toStdString();
    QTest::mouseClick(buttons.at(index), Qt::LeftButton);
}

// Clicks the push button showing text (a dialog's title may show the same words).
bool press(QWidget* root, const QString& text) {
    QPushButton* button = buttonShowing(root, text);
    // A missing or disabled button gives false at once, without waiting. Callers first wait for
    // the dialog to show, and assert the result so that a click that was not made stops the test.
    if (!button || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// Finds a field by its accessible name, the caption a screen reader would announce. Hidden fields
// are passed over, the first match wins, and null means none is visible, so callers check before
// use.
template <typename Field> Field* captioned(QWidget* root, const QString& caption) {
    for (Field* field : root->findChildren<Field*>()) {
        if (field->accessibleName() == caption && field->isVisible())
            return field;
    }
    return nullptr;
}

void choose(QWidget* root, const QString& caption, const QString& item) {
    auto* box = captioned<QComboBox>(root, caption);
    ASSERT_NE(box, nullptr) << caption.toStdString();
    // findText compares the whole text with its case by default and gives -1 when the item is
    // missing, which the next assertion turns into a failure naming the item.
    const int index = box->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    // Setting the index from code emits currentIndexChanged but not activated, so a form that
    // reacts only to activated would not notice this choice.
    box->setCurrentIndex(index);
}

void write(QWidget* root, const QString& caption, const QString& text) {
    auto* area = captioned<QPlainTextEdit>(root, caption);
    ASSERT_NE(area, nullptr) << caption.toStdString();
    // Emptied first, so the text typed afterwards replaces what the area held instead of joining
    // it.
    area->clear();
    QTest::keyClicks(area, text);
}

// Reads the rows straight from the database, past the page and the service, so a test compares
// what was stored rather than what is drawn. Sorting by number makes the list comparable with a
// literal such as {1, 2}.
QList<int> storedNumbers(const QString& paperId) {
    QList<int> numbers;
    for (const QJsonValue& row : TestBackend::get().sql(
             QStringLiteral("SELECT sequence_no FROM public.exam_questions WHERE paper_id = "
                            "$1::uuid ORDER BY sequence_no"),
             {paperId}))
        numbers.append(row.toObject().value(QStringLiteral("sequence_no")).toInt());
    return numbers;
}

QString onlyPaperId(const QString& schoolId) {
    const QJsonArray rows = TestBackend::get().sql(
        QStringLiteral("SELECT id, status FROM public.exam_papers WHERE school_id = $1::uuid"),
        {schoolId});
    // Empty stands both for no paper and for more than one. A caller that needs the id must
    // therefore run while the school has a single paper, and one expecting an empty result must
    // know that none was made before.
    return rows.size() == 1 ? rows.first().toObject().value(QStringLiteral("id")).toString()
                            : QString();
}

class ExamsPageTest : public ::testing::Test {
protected:
    // Declared before the window, so the school and its accounts exist before the application
    // starts and are destroyed after it.
    ExamSchool exams = ExamSchool::create(QStringLiteral("Hill School"));
    // A page of 1012 pixels beside the menu and the help button's room.
    AppWindow window{1376, 900};

    // Dialogs are looked up from the whole window, while the page's own content is looked up from
    // window.page(). Searching from here keeps a dialog's text within reach.
    QWidget* root() { return &window.window; }
    void openAs(const StaffAccount& account) {
        window.signInAs(account);
        // The route that was reached is compared with the one asked for, so an account that ends
        // up on another page fails here and not at some later missing text.
        ASSERT_EQ(window.open(QStringLiteral("/exams")), QStringLiteral("/exams"));
        ASSERT_TRUE(
            waitUntil([&] { return showsText(window.page(), QStringLiteral("Paper library")); }));
    }
    // Looks once and does not wait. It suits a state that an earlier wait has already settled;
    // waitFor is for content still on its way.
    bool shows(const QString& text) { return showsText(window.page(), text); }
    // Clicks what the page shows once it is there and enabled (actions wait while a change runs).
    bool click(const QString& text) {
        // The click is tried again until it succeeds, so the polling both waits for the text and
        // makes the click.
        return waitUntil([&] { return clickText(window.page(), text); });
    }
    bool waitFor(const QString& text) {
        return waitUntil([&] { return showsText(window.page(), text); });
    }
};

TEST_F(ExamsPageTest, TeacherBuildsAPaperInItsScopeAndSubmitsIt) {
    // Added before the page opens, so that the approved question is already stored when the page
    // reads the bank.
    exams.addBankQuestion(QStringLiteral("Name the smallest prime number."));
    openAs(exams.teacher);
    EXPECT_TRUE(shows(QStringLiteral("No examination papers yet.")));
    EXPECT_TRUE(shows(QStringLiteral("Select an examination paper")));

    // The dialog offers only the periods the teacher teaches.
    ASSERT_TRUE(click(QStringLiteral("New paper")));
    ASSERT_TRUE(
        waitUntil([&] { return showsText(root(), QStringLiteral("Create examination paper")); }));
    // Fetched by caption from the window root because the dialog lies outside the page. The count
    // is asserted before item 0 is read.
    auto* periods = captioned<QComboBox>(root(), QStringLiteral("Assessment period"));
    ASSERT_NE(periods, nullptr);
    ASSERT_EQ(periods->count(), 1);
    EXPECT_EQ(periods->itemText(0), QStringLiteral("Mathematics · Basic 7 · Term 1"));
    typeInto(root(), QStringLiteral("Paper code"), QStringLiteral("MATH-B7"));
    // The words give no number of minutes, and the paper created below still comes out at 90 min.
    typeInto(root(), QStringLiteral("Duration (minutes)"), QStringLiteral("an hour"));
    typeInto(root(), QStringLiteral("Total marks"), QStringLiteral("5"));
    ASSERT_TRUE(press(root(), QStringLiteral("Create paper")));
    ASSERT_TRUE(waitForMessage(window.page(), QStringLiteral("Examination paper created.")));
    ASSERT_TRUE(waitFor(QStringLiteral("Create first section")));
    EXPECT_TRUE(shows(QStringLiteral("MATH-B7 · 5 marks · 90 min")));
    EXPECT_TRUE(shows(QStringLiteral("DRAFT")));
    // The page made the paper, so its id has to come from the database. The school has exactly one
    // paper at this point, which is what the helper needs.
    const QString paperId = onlyPaperId(exams.school.id);

    ASSERT_TRUE(click(QStringLiteral("Create first section")));
    ASSERT_TRUE(waitUntil([&] { return fieldLabelled(root(), QStringLiteral("Section title")); }));
    // The title is already filled in, so the section can be added without typing and appears as
    // "1. Section A", its number followed by that title.
    EXPECT_EQ(fieldLabelled(root(), QStringLiteral("Section title"))->text(),
              QStringLiteral("Section A"));
    ASSERT_TRUE(press(root(), QStringLiteral("Add section")));
    ASSERT_TRUE(waitFor(QStringLiteral("1. Section A")));

    // A multiple-choice question: the options show only while that type is chosen.
    ASSERT_TRUE(click(QStringLiteral("Add manual question")));
    ASSERT_TRUE(
        waitUntil([&] { return showsText(root(), QStringLiteral("Add examination question")); }));
    EXPECT_EQ(fieldLabelled(root(), QStringLiteral("Option A")), nullptr);
    write(root(), QStringLiteral("Question text"), QStringLiteral("What is 2 + 2?"));
    // The type has to be chosen before the options are typed, because the option fields do not
    // exist for the user until then.
    choose(root(), QStringLiteral("Question type"), QStringLiteral("Multiple choice"));
    typeInto(root(), QStringLiteral("Option A"), QStringLiteral("Three"));
    typeInto(root(), QStringLiteral("Option B"), QStringLiteral("Four"));
    typeInto(root(), QStringLiteral("Marks"), QStringLiteral("2"));
    ASSERT_TRUE(press(root(), QStringLiteral("Add question")));
    ASSERT_TRUE(waitForMessage(window.page(), QStringLiteral("Question added.")));
    ASSERT_TRUE(waitFor(QStringLiteral("What is 2 + 2?")));
    EXPECT_TRUE(shows(QStringLiteral("2 marks")));

    // From the bank; the buttons wait while the addition runs, so a second click sends nothing.
    ASSERT_TRUE(shows(QStringLiteral("Approved Question Bank")));
    clickIcon(window.page(), QStringLiteral("Add to paper"));
    // Read straight after the click with no waiting between, so the button must be disabled within
    // the click itself and not when the answer arrives.
    EXPECT_FALSE(iconButtons(window.page(), QStringLiteral("Add to paper")).first()->isEnabled());
    QTest::mouseClick(iconButtons(window.page(), QStringLiteral("Add to paper")).first(),
                      Qt::LeftButton);
    ASSERT_TRUE(waitForMessage(window.page(),
                               QStringLiteral("Question added from the approved Question Bank.")));
    ASSERT_TRUE(waitFor(QStringLiteral("Name the smallest prime number.")));
    // The next action has to wait for the addition to finish, since the page holds its buttons
    // disabled until then.
    ASSERT_TRUE(waitUntil([&] {
        return iconButtons(window.page(), QStringLiteral("Add to paper")).first()->isEnabled();
    }));
    // One row from the dialog and one from the bank. Had the second click sent another addition, a
    // third number would be stored here.
    EXPECT_EQ(storedNumbers(paperId), (QList<int>{1, 2}));

    // Question 1 (listed after 2: the highest number comes first) goes; the next question takes
    // 3, not the 2 still on the paper.
    clickIcon(window.page(), QStringLiteral("Remove question"), 1);
    ASSERT_TRUE(
        waitUntil([&] { return !showsText(window.page(), QStringLiteral("What is 2 + 2?")); }));
    ASSERT_TRUE(click(QStringLiteral("Add manual question")));
    ASSERT_TRUE(
        waitUntil([&] { return showsText(root(), QStringLiteral("Add examination question")); }));
    write(root(), QStringLiteral("Question text"), QStringLiteral("Explain place value."));
    // An essay takes no options, so only the text, the type and the marks are filled in.
    choose(root(), QStringLiteral("Question type"), QStringLiteral("Essay / theory"));
    typeInto(root(), QStringLiteral("Marks"), QStringLiteral("3"));
    ASSERT_TRUE(press(root(), QStringLiteral("Add question")));
    ASSERT_TRUE(waitFor(QStringLiteral("Explain place value.")));
    // One question is left after the removal, so numbering by count would give 1 + 1 = 2, which is
    // taken. Going by the highest number gives 2 + 1 = 3.
    EXPECT_EQ(storedNumbers(paperId), (QList<int>{2, 3}));
    EXPECT_TRUE(shows(QStringLiteral("2 questions")));
    // The paper declares 5 marks and the essay brings 3, so with the notice gone the bank question
    // accounts for the other 2.
    EXPECT_FALSE(shows(QStringLiteral("Paper is not balanced yet")));

    ASSERT_TRUE(click(QStringLiteral("Submit for review")));
    ASSERT_TRUE(
        waitForMessage(window.page(), QStringLiteral("Paper submitted for administrator review.")));
    ASSERT_TRUE(waitFor(QStringLiteral("REVIEW")));
    EXPECT_FALSE(shows(QStringLiteral("Submit for review")));
    // Publishing is the administrator's step: the teacher who submitted the paper is not offered
    // it.
    EXPECT_FALSE(shows(QStringLiteral("Publish")));
    // A paper in review stays open for editing.
    EXPECT_TRUE(shows(QStringLiteral("Add manual question")));
}

TEST_F(ExamsPageTest, AdministratorPublishesPrintsReopensArchivesAndDeletes) {
    // The papers are set up through the service with the administrator's own client, which is
    // quicker than clicking and leaves the page to the steps under test.
    ExamService service(*exams.school.admin.client);
    const QString paperId =
        runTask(service.createPaper(exams.basic7Period, QStringLiteral("Mathematics Paper 1"),
                                    QStringLiteral("MATH-P1"), QStringLiteral("Answer all."), 60,
                                    10))
            .value(QStringLiteral("id"))
            .toString();
    const QString sectionId =
        runTask(service.addSection(paperId, QStringLiteral("Section A"), QString(), 1))
            .value(QStringLiteral("id"))
            .toString();
    ExamQuestion question;
    question.paperId = paperId;
    question.sectionId = sectionId;
    question.sequenceNo = 1;
    question.questionText = QStringLiteral("Which number is even?");
    question.questionType = QStringLiteral("multiple_choice");
    // The paper declares 10 marks, so 6 leaves it 4 short. That brings up the notice and has the
    // first attempt to publish refused.
    question.marks = 6;
    question.options = QStringList{QStringLiteral("Seven"), QStringLiteral("Eight")};
    runTask(service.addQuestion(question));

    openAs(exams.school.admin);
    ASSERT_TRUE(click(QStringLiteral("Mathematics Paper 1")));
    ASSERT_TRUE(waitFor(QStringLiteral("Which number is even?")));
    EXPECT_TRUE(shows(QStringLiteral("Paper is not balanced yet: question marks must equal the "
                                     "declared total before publishing.")));
    EXPECT_EQ(iconButtons(window.page(), QStringLiteral("Delete draft")).size(), 1);

    // The button can be clicked although the marks do not add up. The refusal comes as a message,
    // and the paper stays a draft.
    ASSERT_TRUE(click(QStringLiteral("Publish")));
    ASSERT_TRUE(waitForMessage(
        window.page(),
        QStringLiteral("Question marks must equal the declared total marks before publishing.")));

    // Printing lays the paper out on the format chosen in the print dialog.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("paper.pdf"));
    // Stays owned by this test. It is registered under the printing name so that the page's print
    // action reaches it.
    auto* printer = new PrintToFile(pdf);
    platform::PluginRegistry::instance().registerPlugin(
        QString::fromLatin1(platform::plugin_names::printing), printer);
    // On failure the texts drawn on the page are added to the output, which tells a missing button
    // from a page in another state.
    ASSERT_TRUE(click(QStringLiteral("Print / PDF")))
        << drawnTexts(window.page()).join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(waitUntil([&] { return printer->jobs == 1; }));
    // Taken out of the registry before it is deleted, so that no later lookup can return a
    // destroyed object.
    platform::PluginRegistry::instance().unregisterPlugin(
        QString::fromLatin1(platform::plugin_names::printing));
    delete printer;
    // Runs of spaces and line breaks become single spaces, so an expected text is found even where
    // the layout wraps it.
    const QString text = pdfText(pdf).simplified();
    for (const char* expected : {"Hill School", "Mathematics Paper 1", "1. Which number is even?",
                                 "[6 marks]", "A. Seven", "B. Eight", "Generated with Velmora"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(pdfPageSize(pdf), QSize(595, 420)); // A5 landscape
    const int pages = pdfPageCount(pdf);
    // arg replaces both %1 with the same count, so this looks for the last page's footer: with two
    // pages, "Page 2 of 2".
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(pages))) << text.toStdString();

    // Balanced after a refresh (F5), the paper publishes and closes for editing.
    question.sequenceNo = 2;
    // 6 + 4 = 10, the declared total. The struct still holds the paper, the section and the
    // options from the first question; only the number, marks and text change.
    question.marks = 4;
    question.questionText = QStringLiteral("Which number is odd?");
    runTask(service.addQuestion(question));
    // The question was added through the service, without the page taking part, so the page has to
    // read the paper again before it can show the new balance.
    QTest::keyClick(window.page(), Qt::Key_F5);
    ASSERT_TRUE(waitFor(QStringLiteral("Which number is odd?")));
    EXPECT_FALSE(shows(QStringLiteral("Paper is not balanced yet")));
    ASSERT_TRUE(click(QStringLiteral("Publish")));
    ASSERT_TRUE(waitForMessage(window.page(), QStringLiteral("Examination paper published.")));
    // The archive action appears once the paper is shown as published, so the checks below do not
    // read the page as it was before.
    ASSERT_TRUE(waitFor(QStringLiteral("Archive")));
    EXPECT_TRUE(shows(QStringLiteral("PUBLISHED")));
    EXPECT_FALSE(shows(QStringLiteral("Add manual question")));
    EXPECT_TRUE(iconButtons(window.page(), QStringLiteral("Remove question")).isEmpty());

    ASSERT_TRUE(click(QStringLiteral("Reopen")));
    ASSERT_TRUE(waitForMessage(window.page(), QStringLiteral("Paper reopened for editing.")));
    // Editing has to be back before publishing again; otherwise the click could meet the page
    // while it still shows the earlier state.
    ASSERT_TRUE(waitFor(QStringLiteral("Add manual question")));
    ASSERT_TRUE(click(QStringLiteral("Publish")));
    ASSERT_TRUE(waitFor(QStringLiteral("Archive")));
    ASSERT_TRUE(click(QStringLiteral("Archive")));
    ASSERT_TRUE(waitForMessage(window.page(), QStringLiteral("Examination paper archived.")));
    ASSERT_TRUE(waitFor(QStringLiteral("Select an examination paper")));
    // Archiving clears the selection but keeps the paper in the library, where it now carries this
    // status.
    EXPECT_TRUE(shows(QStringLiteral("ARCHIVED")));

    // A draft goes only after the question; cancelling keeps it.
    runTask(service.createPaper(exams.basic8Period, QStringLiteral("Basic 8 Draft"), QString(),
                                QString(), 60, 10));
    clickIcon(window.page(), QStringLiteral("Refresh (F5)"));
    ASSERT_TRUE(waitFor(QStringLiteral("Basic 8 Draft")));
    ASSERT_TRUE(click(QStringLiteral("Basic 8 Draft")));
    ASSERT_TRUE(waitFor(QStringLiteral("Create first section")));
    clickIcon(window.page(), QStringLiteral("Delete draft"));
    // The question is asked in a dialog above the page, so it is looked up from the window root.
    ASSERT_TRUE(waitUntil([&] { return showsText(root(), QStringLiteral("Delete paper?")); }));
    ASSERT_TRUE(press(root(), QStringLiteral("Cancel")));
    // The dialog must be gone before the delete icon is clicked a second time, or the later wait
    // could be met by the old dialog.
    ASSERT_TRUE(waitUntil([&] { return !showsText(root(), QStringLiteral("Delete paper?")); }));
    EXPECT_TRUE(shows(QStringLiteral("Basic 8 Draft")));
    clickIcon(window.page(), QStringLiteral("Delete draft"));
    ASSERT_TRUE(waitUntil([&] { return showsText(root(), QStringLiteral("Delete paper?")); }));
    ASSERT_TRUE(press(root(), QStringLiteral("Delete")));
    ASSERT_TRUE(waitForMessage(window.page(), QStringLiteral("Examination paper deleted.")));
    ASSERT_TRUE(waitFor(QStringLiteral("Select an examination paper")));
    EXPECT_FALSE(shows(QStringLiteral("Basic 8 Draft")));
}

// A duration the backend keeps no paper with is refused in the dialog, with everything typed
// kept, before anything is sent; corrected, the paper is created.
TEST_F(ExamsPageTest, ADurationOfNoMinutesIsRefusedInTheDialogBeforeSending) {
    openAs(exams.school.admin);
    ASSERT_TRUE(click(QStringLiteral("New paper")));
    QWidget* dialog = shownDialog(root());
    ASSERT_NE(dialog, nullptr);
    // 0 lies just below the smallest duration accepted, 1.
    typeInto(dialog, QStringLiteral("Duration (minutes)"), QStringLiteral("0"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create paper")));
    ASSERT_TRUE(showsSoon(dialog, QStringLiteral("Enter a duration from 1 to 1440 minutes.")));
    EXPECT_EQ(fieldLabelled(dialog, QStringLiteral("Duration (minutes)"))->text(),
              QStringLiteral("0"));
    // The school is new and no paper was set up for it, so an empty id here means that no row was
    // written.
    EXPECT_EQ(onlyPaperId(exams.school.id), QString());

    // The same dialog is used again, which shows that the refusal left it open and working.
    typeInto(dialog, QStringLiteral("Duration (minutes)"), QStringLiteral("45"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create paper")));
    ASSERT_TRUE(waitForMessage(window.page(), QStringLiteral("Examination paper created.")));
    // No total was typed, so the paper has 70 marks from the dialog. Without a code the line
    // starts with the marks.
    ASSERT_TRUE(waitFor(QStringLiteral("70 marks · 45 min")));
}

// The darkest ink drawn in the widget: its text, or the example it shows while empty.
QColor inkOf(QWidget* widget) {
    // grab renders the widget into an image, so its pixels can be read without a screen.
    const QImage drawn = widget->grab().toImage();
    QColor darkest = Qt::white;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor colour = drawn.pixelColor(x, y);
            // Text edges are smoothed into lighter blends, so the darkest pixel comes closest to
            // the colour the text was drawn in. A widget drawn all in white returns white.
            if (colour.lightness() < darkest.lightness())
                darkest = colour;
        }
    }
    return darkest;
}

// The paper code's example is a placeholder: the field holds nothing, and the example is drawn
// apart from a value such as the title's.
TEST_F(ExamsPageTest, ThePaperCodeExampleIsDrawnAsAPlaceholder) {
    openAs(exams.school.admin);
    ASSERT_TRUE(click(QStringLiteral("New paper")));
    QWidget* dialog = shownDialog(root());
    ASSERT_NE(dialog, nullptr);
    QLineEdit* code = fieldLabelled(dialog, QStringLiteral("Paper code"));
    QLineEdit* title = fieldLabelled(dialog, QStringLiteral("Paper title"));
    ASSERT_TRUE(code && title);
    // The example must not be in the field's text, or it would be sent as the paper's code.
    EXPECT_EQ(code->text(), QString());
    EXPECT_EQ(code->placeholderText(), QStringLiteral("MATH-B7-T1-ETE"));
    // Compares the two colours as drawn, not as set in a palette. A ratio of 1 would mean that the
    // example and a real value look the same.
    EXPECT_GT(contrastRatio(inkOf(code), inkOf(title)), 3.0);
}

// A paper without a code shows only the parts it has, with no separator left hanging: in its
// detail's line and on its card.
TEST_F(ExamsPageTest, APaperWithoutCodeShowsOnlyItsPresentParts) {
    runTask(ExamService(*exams.school.admin.client)
                .createPaper(exams.basic7Period, QStringLiteral("Uncoded Paper"), QString(),
                             QString(), 90, 70));
    openAs(exams.school.admin);
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Term 1")));
    // Waiting for "Term 1" above makes sure the card is drawn; before that, this check would pass
    // on an empty page.
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Term 1 ·")));
    ASSERT_TRUE(click(QStringLiteral("Uncoded Paper")));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("70 marks · 90 min")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("· 70 marks")));
}

// Holds the application's animations still while it lives: a test moves them by hand.
class StillAnimations : public QAnimationDriver {
public:
    // While installed, this driver supplies the clock for the thread's animations in place of Qt's
    // own timer.
    StillAnimations() { install(); }
    ~StillAnimations() override { uninstall(); }
    // Time stands at 0, so a started animation stays at its first value until a test calls
    // setCurrentTime.
    qint64 elapsed() const override { return 0; }
};

// Climbs from the widget showing the title to the nearest tile around it, starting with that
// widget itself. Null when the text is not shown or lies in no tile.
app::SelectableTile* tileShowing(QWidget* root, const QString& title) {
    for (QWidget* up = findWidgetByText(root, title); up; up = up->parentWidget())
        if (auto* tile = qobject_cast<app::SelectableTile*>(up))
            return tile;
    return nullptr;
}

// The selection's tint moves from the paper selected before to the one picked over 180 ms.
TEST_F(ExamsPageTest, TheSelectionTintMovesToThePickedPaperOver180Milliseconds) {
    ExamService service(*exams.school.admin.client);
    // The last three letters make distinct codes: "POne" and "PTwo".
    for (const char* title : {"Paper One", "Paper Two"})
        runTask(service.createPaper(exams.basic7Period, QString::fromLatin1(title),
                                    QStringLiteral("P") + QString::fromLatin1(title).right(3),
                                    QString(), 60, 10));
    openAs(exams.school.admin);
    ASSERT_TRUE(click(QStringLiteral("Paper One")));
    // The first tint must be complete before the clock is stopped, or it would stay partway and
    // the check for 1.0 below would fail.
    ASSERT_TRUE(waitUntil([&] {
        app::SelectableTile* one = tileShowing(window.page(), QStringLiteral("Paper One"));
        return one && one->isSelected() && one->highlight() == 1.0;
    }));

    const StillAnimations still;
    ASSERT_TRUE(click(QStringLiteral("Paper Two")));
    app::SelectableTile* one = nullptr;
    app::SelectableTile* two = nullptr;
    // Both tiles are looked up afresh on each try, so a tile that the page replaces while it
    // updates is not kept as a stale pointer.
    ASSERT_TRUE(waitUntil([&] {
        one = tileShowing(window.page(), QStringLiteral("Paper One"));
        two = tileShowing(window.page(), QStringLiteral("Paper Two"));
        return two && two->isSelected();
    }));
    ASSERT_TRUE(one && !one->isSelected());
    // With the clock still, both tiles hold their starting values exactly: the picked one without
    // tint, the earlier one with all of it.
    EXPECT_EQ(two->highlight(), 0.0);
    EXPECT_EQ(one->highlight(), 1.0);
    for (const auto& [tile, end] : {std::pair{two, 1.0}, std::pair{one, 0.0}}) {
        // The tile's animation is reached as its child object, so no accessor for it is needed.
        auto* fade = tile->findChild<QVariantAnimation*>();
        ASSERT_TRUE(fade);
        EXPECT_EQ(fade->duration(), 180);
        // Halfway through 180 ms both directions should stand near 0.5. The tolerance of 0.1
        // leaves room for a value that is not exactly linear.
        fade->setCurrentTime(90);
        EXPECT_NEAR(tile->highlight(), 0.5, 0.1);
        fade->setCurrentTime(180);
        EXPECT_EQ(tile->highlight(), end);
    }
    // As drawn: the picked paper's tile wears the tint, the other not.
    const QPoint inside(6, two->height() / 2);
    // The loop has left both fades at their ends, 1.0 and 0.0, so the same point in the two tiles
    // must differ in colour.
    EXPECT_NE(two->grab().toImage().pixelColor(inside), one->grab().toImage().pixelColor(inside));
}

TEST_F(ExamsPageTest, WithoutPeriodsNoPaperCanBeStartedAndNarrowWindowsStackTheCards) {
    // A school of its own, because the fixture's school already has assessment periods and would
    // open the dialog.
    const SchoolWithStaff empty = SchoolWithStaff::create(QStringLiteral("New School"));
    window.signInAs(empty.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/exams")), QStringLiteral("/exams"));
    ASSERT_TRUE(waitFor(QStringLiteral("No examination papers yet.")));
    ASSERT_TRUE(click(QStringLiteral("New paper")));
    ASSERT_TRUE(
        waitForMessage(window.page(), QStringLiteral("Create an assessment period first.")));
    EXPECT_FALSE(showsText(root(), QStringLiteral("Create examination paper")));

    // A text that is not found gives (-1, -1), which no widget inside the page's area would give,
    // so the wait after resizing can tell that both cards are there.
    auto at = [&](const QString& text) {
        QWidget* widget = findWidgetByText(window.page(), text);
        return widget ? widget->mapTo(window.page(), QPoint()) : QPoint(-1, -1);
    };
    const QString library = QStringLiteral("No examination papers yet.");
    const QString detail = QStringLiteral("Select an examination paper");
    EXPECT_LT(at(library).x(), at(detail).x());
    window.resize(900, 800);
    ASSERT_TRUE(waitUntil([&] { return at(library).y() >= 0 && at(detail).y() >= 0; }));
    // Each card is represented by its empty-state text. At 1376 pixels the library stands to the
    // left of the detail; at 900 it stands above it.
    EXPECT_LT(at(library).y(), at(detail).y());
}

// Every width keeps a published paper's detail inside the page: on a phone the paper's actions
// stand under its title and code, wider windows keep them beside.
TEST_F(ExamsPageTest, PaperDetailStaysInsideThePageAtEveryWidth) {
    ExamService service(*exams.school.admin.client);
    const QString paperId =
        runTask(service.createPaper(exams.basic7Period, QStringLiteral("End-of-Term Examination"),
                                    QStringLiteral("MATH-B7-T1-ETE"),
                                    QStringLiteral("Answer all questions."), 90, 10))
            .value(QStringLiteral("id"))
            .toString();
    const QString sectionId =
        runTask(service.addSection(paperId, QStringLiteral("Section A"), QString(), 1))
            .value(QStringLiteral("id"))
            .toString();
    ExamQuestion question;
    question.paperId = paperId;
    question.sectionId = sectionId;
    question.sequenceNo = 1;
    question.questionText = QStringLiteral("Explain why every even number greater than 2 is not "
                                           "prime, with an example.");
    question.questionType = QStringLiteral("short_answer");
    // The single question carries all of the declared 10 marks; otherwise the paper could not be
    // published below.
    question.marks = 10;
    runTask(service.addQuestion(question));
    runTask(service.publish(paperId));

    openAs(exams.school.admin);
    ASSERT_TRUE(click(QStringLiteral("End-of-Term Examination")));
    ASSERT_TRUE(waitFor(QStringLiteral("Archive")));

    // Keep the widths falling: each resize is checked for the exact width, and a wide window would
    // not shrink past what its content needs.
    const struct {
        int width;
        bool actionsUnder;
    } widths[] = {{1280, false}, {800, false}, {420, true}};
    for (const auto& [width, actionsUnder] : widths) {
        window.resize(width, 900);
        // From wider to narrower, as a user drags the window: a wide window is kept at least as
        // wide as the side bar and the page need.
        ASSERT_EQ(window.window.width(), width);
        QWidget* page = window.page();
        ASSERT_TRUE(drawsSoon(page, QStringLiteral("Archive"))) << width;
        EXPECT_EQ(cutAtRightEdge(page), QStringList()) << width;
        QWidget* code =
            findWidgetByText(page, QStringLiteral("MATH-B7-T1-ETE · 10 marks · 90 min"));
        QWidget* archive = buttonShowing(page, QStringLiteral("Archive"));
        ASSERT_TRUE(code && archive) << width;
        // The lower edge of the code line in page coordinates, the same coordinates used for the
        // button, so the two heights can be compared.
        const int textsBottom = code->mapTo(page, QPoint(0, code->height())).y();
        // Compares two truths: whether the button starts at or below the end of the texts, and
        // whether it should. Only the width of 420 expects it underneath.
        EXPECT_EQ(archive->mapTo(page, QPoint()).y() >= textsBottom, actionsUnder) << width;
    }
}

} // namespace
} // namespace velmora::test
