// The elections page and its dialogs offscreen against the local backend, clicked as an
// administrator would.
#include "app/core/config/app_config.h"
#include "app/core/elections/election_records.h"
#include "app/core/elections/election_service.h"
#include "app/routes.h"
#include "app/theme/styles.h"
#include "app/widgets/field_text_rule.h"
#include "app/widgets/selectable_link.h"
#include "platform/documents/document_presenter.h"
#include "platform/documents/pdf_document.h"
#include "platform/host/plugin_registry.h"
#include "tests/app/core/elections/csv_reader.h"
#include "tests/app/features/elections/election_fixture.h"
#include "tests/support/drawn_as_written.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/pdf_text.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// The printing facility of an administrator who prints to one file and saves every file
// wherever the dialog suggests.
class Documents : public documents::DocumentPresenter {
public:
    // Every print goes to this one path, so a test reads back what was printed last from a place
    // it already knows.
    explicit Documents(QString pdf)
        : m_pdf(std::move(pdf)) {}

    // Counts finished prints. Tests wait on this number because a print starts from a click and
    // ends some time after it, and the count tells a second print from the first.
    int printed = 0;
    // Bytes of the latest save. Tests wait for this to stop being empty before they read the name,
    // the title or the rows.
    QByteArray saved;
    QString savedName;
    QString savedTitle;

    // Answers true, as a person who accepts the print dialog would. Opening with WriteOnly
    // truncates the file, so a second print replaces the first. The coroutine never suspends and
    // the file is closed as it ends, so a test that polls the count from the event loop finds the
    // whole document on disk.
    QCoro::Task<bool> print(documents::PdfDocument document, QString, QWidget*) override {
        QFile file(m_pdf);
        file.open(QIODevice::WriteOnly);
        file.write(document.toPdf());
        ++printed;
        co_return true;
    }
    // Shows nothing and returns at once, so a preview can't block an offscreen run.
    QCoro::Task<void> preview(documents::PdfDocument, QWidget*) override { co_return; }
    // Keeps the bytes and the suggested name in memory instead of writing a file, and answers true
    // as if the person had accepted the suggestion.
    QCoro::Task<bool> save(QByteArray bytes, QString name, QWidget*) override {
        saved = bytes;
        savedName = name;
        co_return true;
    }
    // Records the dialog title, then goes through save(), so bytes and name are kept in the same
    // fields whichever of the two the page calls. Since save() leaves savedTitle alone, a title
    // found there proves that the page asked for a titled dialog.
    QCoro::Task<bool> saveTitled(QByteArray bytes, QString name, QString title, QWidget*) override {
        savedTitle = title;
        co_return co_await save(bytes, name, nullptr);
    }

private:
    // Lies inside the test's temporary folder, under a name the tests repeat when they read the
    // file.
    QString m_pdf;
};

class ElectionsPageTest : public ::testing::Test {
protected:
    // Puts the recording presenter under the printing plugin's name before a test opens its first
    // page, so that prints and saves end up in this object and not in a real dialog.
    void SetUp() override {
        documents = new Documents(folder.filePath(QStringLiteral("printed.pdf")));
        platform::PluginRegistry::instance().registerPlugin(
            QString::fromLatin1(platform::plugin_names::printing), documents);
    }
    // The whole window, not just the page. Dialogs and their texts are looked up from here, while
    // window.page() narrows a search to the page itself.
    QWidget* root() { return &window.window; }
    // Polls until the text shows, since the page fills itself from backend answers that arrive
    // after the click or the navigation that asked for them. Answers false if the waiting runs
    // out.
    bool waitFor(const QString& text) {
        return waitUntil([&] { return showsText(root(), text); });
    }
    // Repeats the press until it succeeds, so a button that appears only after an answer has
    // arrived needs no separate wait before it.
    bool click(const QString& text) {
        return waitUntil([&] { return press(root(), text); });
    }
    // Waits for the question's own title first, because the "Confirm" button reads the same on
    // several questions. If the title never shows, the && stops before the press and the wrong
    // question is not answered.
    bool confirmWith(const QString& title) {
        return waitFor(title) && click(QStringLiteral("Confirm"));
    }

    // Declared before the window, so it is destroyed after it: the folder with the printed file
    // outlives the widgets that might still print into it.
    QTemporaryDir folder;
    Documents* documents = nullptr;
    // Wide enough for the desktop layout checks; tests that care about width resize it themselves
    // before they open the page.
    AppWindow window{1280, 900};
};

// The link a dialog shows (the text drawn that begins with start), and whether all of it is drawn
// inside the dialog: every line within the width and height it is given.
struct ShownLink {
    // Empty when no visible text begins with the wanted start, and then whole stays false, so a
    // missing link fails the same check as a clipped one.
    QString text;
    bool whole = false;
};

// True when the widget's full rectangle lies within the dialog, in the dialog's own coordinates.
// In a dialog 400 wide, a widget at x = 20 may be 380 wide (its last column is 399) but not 381.
// Only this geometry is tested, so the callers measure the text inside the widget as well.
bool insideOf(QWidget* dialog, QWidget* widget) {
    return dialog->rect().contains(QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size()));
}

// Looks through the text edits first and the labels after them, and returns the first visible one
// whose text begins with start. Both kinds are searched so that the test does not depend on which
// widget the dialog uses for the link.
ShownLink shownLink(QWidget* dialog, const QString& start) {
    for (QTextEdit* edit : dialog->findChildren<QTextEdit*>()) {
        if (!edit->isVisible() || !edit->toPlainText().startsWith(start))
            continue;
        // The document knows its layout after wrapping. An ideal width above the viewport's means
        // a line that could not be broken runs out at the side; a height above the viewport's
        // means that lines are scrolled out of sight. Either way the link is not whole, even if
        // the widget itself lies inside the dialog.
        const QTextDocument* laidOut = edit->document();
        return {edit->toPlainText(), insideOf(dialog, edit) &&
                                         laidOut->idealWidth() <= edit->viewport()->width() &&
                                         laidOut->size().height() <= edit->viewport()->height()};
    }
    // A label is measured as a single line: the advance of the full text must fit the contents
    // width. A link that a label wraps over two lines is therefore not counted as whole.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->text().startsWith(start))
            continue;
        return {label->text(),
                insideOf(dialog, label) && label->fontMetrics().horizontalAdvance(label->text()) <=
                                               label->contentsRect().width()};
    }
    return {};
}

// One continuous run through an election's life: draft, candidates, open, codes issued, one
// replaced, closed, results printed. Each stage needs the state the stage before it left on the
// backend, so the steps can't be reordered.
TEST_F(ElectionsPageTest, AnAdministratorRunsAnElectionFromThePage) {
    // Learners and staff exist but no election does, which is what brings up the page's empty
    // state below.
    const ElectionSchool school = ElectionSchool::create(QString());
    window.signInAs(school.staff.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/elections")), QStringLiteral("/elections"));
    ASSERT_TRUE(waitFor(
        QStringLiteral("No elections yet. Create one, then add candidates when you are ready.")));

    // The create dialog: a blank title leaves it open; the title is sent trimmed.
    ASSERT_TRUE(click(QStringLiteral("Create election")));
    // The dialog can be looked up only once it is on screen, so its button is awaited first;
    // shownDialog() then finds it.
    ASSERT_TRUE(waitFor(QStringLiteral("Create draft")));
    QWidget* dialog = shownDialog(root());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(fieldLabelled(dialog, QStringLiteral("Election title"))->text(),
              QStringLiteral("Student leadership election"));
    EXPECT_EQ(visibleText(dropDownLabelled(dialog, QStringLiteral("Academic year"))),
              QStringLiteral("2026/2027"));
    // Spaces alone are used instead of an empty field, so the check covers a title that has
    // characters but is blank once trimmed.
    typeInto(dialog, QStringLiteral("Election title"), QStringLiteral("   "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create draft")));
    // This sentence belongs to the create dialog, so seeing it after the press shows that the
    // dialog did not close.
    EXPECT_TRUE(showsText(
        root(), QStringLiteral("Eligibility: active learners enrolled in Basic 7, 8 or 9")));
    // Trimming shows in the heading awaited next: had the trailing space been kept, there would be
    // two spaces before "- draft" and the text would not match.
    typeInto(dialog, QStringLiteral("Election title"), QStringLiteral("  Prefects 2026 "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create draft")));
    ASSERT_TRUE(waitFor(QStringLiteral("Prefects 2026 - draft")));
    // The seven learners of the fixture are counted as registered from the start, before any code
    // is issued.
    EXPECT_TRUE(showsText(root(), QStringLiteral("Registered: 7 | Voted: 0")));

    // One candidate through the dialog, the others through the service.
    ElectionSchool withElection = school;
    // The election was made by clicking, so the fixture does not know its id. It is read from the
    // catalogue, where this school has just the one, and put into a copy because school is const.
    // addCandidatesFromSecondPosition() and the expected file name further down both use it.
    withElection.election =
        runTask(app::elections::ElectionService(*school.staff.school.admin.client).catalogue())
            .value("elections")[0]["id"]
            .toString();
    // Several positions have a button with this text, so the one beside "School Prefect" is
    // pressed. The wait covers the time until the new draft's positions are drawn.
    ASSERT_TRUE(waitUntil([&] {
        return clickNear(root(), QStringLiteral("School Prefect"), QStringLiteral("Add candidate"));
    }));
    ASSERT_TRUE(waitFor(QStringLiteral("Candidate details")));
    dialog = shownDialog(root());
    EXPECT_FALSE(buttonShowing(dialog, QStringLiteral("Save candidate"))->isEnabled())
        << "no learner chosen yet";
    const QStringList learners = optionsOf(dialog, QStringLiteral("Registered learner"));
    // The line goes on with the learner's code, which the test does not know, so it is matched by
    // name and class. value(0) gives an empty string when nothing matches, and the assertion below
    // then prints the options.
    const QString osei = learners.filter(QStringLiteral("Ɔsei Kwame - Basic 8 - ")).value(0);
    ASSERT_FALSE(osei.isEmpty()) << learners.join(u'|').toStdString();
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Registered learner"), osei));
    // Choosing a learner fills in the candidate's name; nothing is typed into that field.
    EXPECT_EQ(fieldLabelled(dialog, QStringLiteral("Candidate full name"))->text(),
              QStringLiteral("Ɔsei Kwame"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save candidate")));
    ASSERT_TRUE(waitUntil(
        [&] { return findWidgetByText(root(), QStringLiteral("Ɔsei Kwame")) != nullptr; }));
    withElection.addCandidatesFromSecondPosition();
    // The candidates were added behind the page's back, so it has to read the election again
    // before it can show them.
    ASSERT_TRUE(click(QStringLiteral("Refresh")));

    ASSERT_TRUE(click(QStringLiteral("Open voting")));
    ASSERT_TRUE(confirmWith(QStringLiteral("Open voting?")));
    ASSERT_TRUE(waitFor(QStringLiteral("Prefects 2026 - open")));

    // The receipt: shown once, kept open by a click outside and by Escape.
    ASSERT_TRUE(click(QStringLiteral("Generate unissued codes")));
    ASSERT_TRUE(confirmWith(QStringLiteral("Generate unissued voting codes?")));
    ASSERT_TRUE(waitFor(QStringLiteral("Save voting codes now")));
    QTest::mouseClick(root(), Qt::LeftButton, {}, QPoint(8, 8));
    QTest::keyClick(shownDialog(root()), Qt::Key_Escape);
    // The condition is never true, so this simply runs the event loop for 300 ms. A dialog that
    // closed on the click or on Escape gets the time to disappear; checked at once, the text might
    // still be there and the test would prove nothing.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_TRUE(showsText(root(), QStringLiteral("Save voting codes now")))
        << "the only copy of the codes stays";
    ASSERT_TRUE(click(QStringLiteral("Save private CSV")));
    ASSERT_TRUE(waitUntil([&] { return !documents->saved.isEmpty(); }));
    // The election's id is part of the suggested name, which keeps the exports of two elections
    // apart.
    EXPECT_EQ(documents->savedName, QStringLiteral("Velmora_Election_Codes_") +
                                        withElection.election + QStringLiteral(".csv"));
    EXPECT_EQ(documents->savedTitle, QStringLiteral("Save election export"));
    const QJsonArray rows = readCsvIndependently(documents->saved);
    // One heading row and one row for each of the seven learners.
    ASSERT_EQ(rows.size(), 8);
    // The voting code is the fourth column, index 3; another test in this file reads it by that
    // index.
    EXPECT_EQ(rows[0], (QJsonArray{"Name", "Student code", "Class", "Voting code"}));
    ASSERT_TRUE(click(QStringLiteral("Print private code slips")));
    ASSERT_TRUE(waitUntil([&] { return documents->printed == 1; }));
    // The reader gives the typeface's "fi" ligature as one character.
    const QString slips = pdfText(folder.filePath(QStringLiteral("printed.pdf")))
                              .simplified()
                              .replace(QChar(0xFB01), QStringLiteral("fi"));
    // Whitespace was collapsed above, so a name that the slip breaks over two lines is still
    // found.
    for (const QString& name : school.names)
        EXPECT_TRUE(slips.contains(name)) << name.toStdString();
    EXPECT_TRUE(showsText(root(), QStringLiteral("Save voting codes now")))
        << "still open after saving and printing";
    ASSERT_TRUE(click(QStringLiteral("Done - I have saved the codes")));
    ASSERT_TRUE(waitFor(QStringLiteral("Code issued - not yet voted")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Replace lost unused code")));

    // A lost code replaced: the register is not drawn anew for the action, its button is the
    // one the administrator pressed, on again once the receipt is closed.
    QPointer<QPushButton> replace = qobject_cast<QPushButton*>(
        findWidgetByText(root(), QStringLiteral("Replace lost unused code")));
    // The QPointer turns null by itself if the register is rebuilt and the button deleted, which
    // makes it possible to ask later whether this very button survived.
    ASSERT_NE(replace, nullptr);
    QTest::mouseClick(replace, Qt::LeftButton);
    ASSERT_TRUE(confirmWith(QStringLiteral("Replace this unused code?")));
    ASSERT_TRUE(waitFor(QStringLiteral("Save voting codes now")));
    ASSERT_TRUE(click(QStringLiteral("Done - I have saved the codes")));
    // Ends as soon as the button is either gone or enabled again. A rebuilt register therefore
    // does not cost the full waiting time, and the next check names it as the cause.
    EXPECT_TRUE(waitUntil([&] { return !replace || replace->isEnabled(); }));
    EXPECT_TRUE(replace && replace->isVisible()) << "the register was drawn anew";

    // Issuing again finds nobody without a code: no receipt.
    ASSERT_TRUE(click(QStringLiteral("Generate unissued codes")));
    // The question comes up even though no learner lacks a code; that nobody does is reported only
    // after it is confirmed.
    ASSERT_TRUE(confirmWith(QStringLiteral("Generate unissued voting codes?")));
    ASSERT_TRUE(waitFor(QStringLiteral(
        "All registered learners already have codes. Use Replace code for a lost unused code.")));

    ASSERT_TRUE(click(QStringLiteral("Close voting")));
    ASSERT_TRUE(confirmWith(QStringLiteral("Close voting permanently?")));
    ASSERT_TRUE(waitFor(QStringLiteral("Prefects 2026 - closed")));
    // Without votes there is no winner, and nothing to draw in the colour of success.
    const QList<QWidget*> noWinner =
        findWidgetsByText(root(), QStringLiteral("No votes cast - no winner."));
    // Without this the loop below would pass on an empty list without having checked a thing.
    ASSERT_FALSE(noWinner.isEmpty());
    // The colour is read through the widget's own foreground role, so it is the one its text is
    // drawn in, whichever palette role the page chose.
    for (QWidget* outcome : noWinner)
        EXPECT_NE(outcome->palette().color(outcome->foregroundRole()),
                  app::theme::toneColour(app::theme::Tone::Success));
    ASSERT_TRUE(click(QStringLiteral("Print final results")));
    // The slips were the first print and the results are the second. Reading the file before the
    // count reaches 2 could still find the slips.
    ASSERT_TRUE(waitUntil([&] { return documents->printed == 2; }));
    const QString results = pdfText(folder.filePath(QStringLiteral("printed.pdf"))).simplified();
    EXPECT_TRUE(results.contains(QStringLiteral("Ballots cast: 0 / 7 registered learners")));
    // After simplified() the candidate's name and the count stand one space apart, so this checks
    // that the zero is on that candidate's line.
    EXPECT_TRUE(results.contains(QStringLiteral("Ŋkansa Ɛfua 0")));
}

// The dialog is opened afresh at each width in the same window, and the link it draws is compared
// with the one it copies.
TEST_F(ElectionsPageTest, ThePhoneLinkIsShownWholeAtEveryWidth) {
    const ElectionSchool school = ElectionSchool::create(QStringLiteral("Prefects 2026"));
    school.openWithCodes();
    window.signInAs(school.staff.school.admin);
    // The link begins with the configured website address, which is how its text is told apart
    // from the dialog's other texts.
    const QString website = app::AppConfig::websiteAddress().toString();
    // From a desktop window down to a phone's width, where the long link is hardest to fit.
    for (const int width : {1366, 800, 420}) {
        SCOPED_TRACE(width);
        window.resize(width, 800);
        ASSERT_EQ(window.open(QStringLiteral("/elections")), QStringLiteral("/elections"));
        // The drop-down is filled after the page opens, so choosing is tried again until the
        // option exists. The state in brackets is part of the option's text and has to match too.
        ASSERT_TRUE(waitUntil([&] {
            return chooseOption(root(), QStringLiteral("Election"),
                                QStringLiteral("Prefects 2026 (open)"));
        }));
        ASSERT_TRUE(click(QStringLiteral("Prepare voting phone")));
        ASSERT_TRUE(waitFor(QStringLiteral("Copy private phone link")));
        QWidget* dialog = shownDialog(root());
        ASSERT_NE(dialog, nullptr);
        // Kept outside the lambda and read anew at each poll, since the layout may still be
        // moving. The last reading serves the failure message and the comparison with the
        // clipboard.
        ShownLink link;
        EXPECT_TRUE(waitUntil([&] {
            link = shownLink(dialog, website);
            return link.whole;
        })) << link.text.toStdString();
        EXPECT_TRUE(cutAtRightEdge(dialog).isEmpty())
            << cutAtRightEdge(dialog).join(u'|').toStdString();
        ASSERT_TRUE(press(dialog, QStringLiteral("Copy private phone link")));
        // Comparing with the drawn text rules out a link that is shown shortened while the full
        // one is copied, or the other way round.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), link.text)
            << "the text drawn is the link, whole";
        // The station part comes after another query item, hence the ampersand. Without it the
        // phone would open the voting page with no station.
        EXPECT_TRUE(link.text.contains(QStringLiteral("&station="))) << link.text.toStdString();
        // Copying also closes the dialog. The next width must not begin while this one is still
        // shown, or its checks could find the old dialog.
        ASSERT_TRUE(waitUntil(
            [&] { return !showsText(root(), QStringLiteral("Copy private phone link")); }));
    }
}

// An open election, its register included, fits the window down to a phone's width: nothing
// reaches past the right edge, so every "Replace lost unused code" can be pressed.
TEST_F(ElectionsPageTest, AnOpenElectionFitsEveryWidth) {
    const ElectionSchool school = ElectionSchool::create(QStringLiteral("Prefects 2026"));
    // Codes are issued beforehand because the replace button appears for a learner who has a code
    // and has not voted.
    school.openWithCodes();
    window.signInAs(school.staff.school.admin);
    // One step narrower than the phone link's test: the page itself, with its register, has to fit
    // 320 as well.
    for (const int width : {1366, 800, 420, 320}) {
        SCOPED_TRACE(width);
        window.resize(width, 800);
        ASSERT_EQ(window.open(QStringLiteral("/elections")), QStringLiteral("/elections"));
        ASSERT_TRUE(waitUntil([&] {
            return chooseOption(root(), QStringLiteral("Election"),
                                QStringLiteral("Prefects 2026 (open)"));
        }));
        // The register has to be drawn before the width is judged; a page still loading has
        // nothing that could reach past the edge and would pass too early.
        ASSERT_TRUE(waitFor(QStringLiteral("Replace lost unused code")));
        // Polled because the layout follows the resize with a delay. On failure the texts that are
        // still cut are listed.
        EXPECT_TRUE(waitUntil([&] { return cutAtRightEdge(root()).isEmpty(); }))
            << cutAtRightEdge(root()).join(u'|').toStdString();
    }
}

// The candidate dialog draws every text whole, or cut with an ellipsis where the Part allows it:
// the chosen learner's line (name, class and code) in a drop-down narrower than it ends in "…",
// never clipped in the middle of a letter, and the rest of the dialog stands whole, on a phone's
// width and on a wide window.
TEST_F(ElectionsPageTest, TheCandidateDialogCutsNoTextWithoutAnEllipsis) {
    // Long enough that name, class and code together may not fit the drop-down on a narrow window.
    const QString longName = QStringLiteral("Abena Appiah-Kubi-Danquah Owusu-Ansah");
    // The long name is the seventh, so it belongs to the last learner; the other six are short.
    const ElectionSchool school = ElectionSchool::create(
        QStringLiteral("Prefects 2026"),
        {QStringLiteral("Ama Mensah"), QStringLiteral("Yaw Darko"), QStringLiteral("Kofi Boateng"),
         QStringLiteral("Efua Owusu"), QStringLiteral("Kwesi Asante"), QStringLiteral("Akua Addo"),
         longName});
    window.signInAs(school.staff.school.admin);
    for (const int width : {420, 1366}) {
        SCOPED_TRACE(width);
        window.resize(width, 800);
        ASSERT_EQ(window.open(QStringLiteral("/elections")), QStringLiteral("/elections"));
        ASSERT_TRUE(waitUntil([&] {
            return chooseOption(root(), QStringLiteral("Election"),
                                QStringLiteral("Prefects 2026 (draft)"));
        }));
        ASSERT_TRUE(waitUntil([&] {
            return clickNear(root(), QStringLiteral("School Prefect"),
                             QStringLiteral("Add candidate"));
        }));
        ASSERT_TRUE(waitFor(QStringLiteral("Candidate details")));
        QWidget* dialog = shownDialog(root());
        // As the learner's code is not known here, the full option is found by its beginning and
        // kept, to be compared with what the drop-down draws.
        const QString line = optionsOf(dialog, QStringLiteral("Registered learner"))
                                 .filter(longName + QStringLiteral(" - Basic 8 - "))
                                 .value(0);
        ASSERT_FALSE(line.isEmpty());
        ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Registered learner"), line));
        // Elision depends on the final widths, so measuring before the layout has come to rest
        // could judge a state nobody sees.
        ASSERT_TRUE(layoutSettles(root()));
        QComboBox* learner = dropDownLabelled(dialog, QStringLiteral("Registered learner"));
        const QString shown = app::FieldTextRule::shownChoice(learner);
        // A line that fits is drawn unchanged and needs no check. Otherwise the last character
        // must be the ellipsis and the rest a true beginning of the line: "Abena Appiah-…" without
        // its last character is "Abena Appiah-", which the full line starts with.
        if (shown != line) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(line.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        // The lists are joined and compared with an empty string instead of asking isEmpty(), so a
        // failure prints the offending texts.
        EXPECT_EQ(textsDrawnShort(dialog).join(u'\n').toStdString(), "");
        EXPECT_EQ(cutAtRightEdge(dialog).join(u'\n').toStdString(), "");
        // The read-only name, where it is too wide for its field, ends in "…" and never loses its
        // start.
        QLineEdit* name = fieldLabelled(dialog, QStringLiteral("Candidate full name"));
        // The field holds the full name even where it draws a shortened one; the drawn text is
        // asked for separately below.
        EXPECT_EQ(name->text(), longName);
        const QString shownName = app::FieldTextRule::shownText(name);
        if (shownName != longName) {
            EXPECT_TRUE(shownName.endsWith(QChar(0x2026))) << shownName.toStdString();
            EXPECT_TRUE(longName.startsWith(shownName.chopped(1))) << shownName.toStdString();
        }
        // Cancelling saves no candidate, so the second width meets the same draft as the first.
        ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
        ASSERT_TRUE(waitUntil([&] { return !showsDialog(root()); }));
    }
}

// A learner whose name holds markup and an entity reads as written wherever the officer and the
// learner meet it: the candidate's row, the receipt of the codes, the saved codes, the printed
// slips and the ballot.
TEST_F(ElectionsPageTest, ANameHoldingMarkupReadsAsWrittenOnTheRowsTheReceiptAndTheBallot) {
    // Drawn as markup, the tags would vanish, "Bold" would turn bold and "&amp;" would shrink to
    // "&". Drawn as written, each of these characters is visible, so comparing with this string
    // tells the two apart.
    const QString marked = QStringLiteral("<img src=x onerror=alert(1)><b>Bold</b> &amp; Ama");
    // The marked name goes to the first learner, whom the test itself makes a candidate below.
    const ElectionSchool school =
        ElectionSchool::create(QStringLiteral("Prefects 2026"),
                               {marked, QStringLiteral("Ŋkansa Ɛfua"), QStringLiteral("Ama Mɛnsah"),
                                QStringLiteral("Kofi Boateng"), QStringLiteral("Yaa Asantewaa"),
                                QStringLiteral("Kwesi Arthur"), QStringLiteral("Abena Dede")});
    app::elections::ElectionService admin{*school.staff.school.admin.client};
    const QList<QJsonObject> positions =
        app::elections::electionRows(runTask(admin.detail(school.election)).value("positions"));
    // The fixture's helper leaves the first position empty, so the marked learner is put there
    // directly, linked by id. The candidate's name then comes from the learner's record.
    runTask(admin.saveLinkedCandidate(std::nullopt, school.election, std::nullopt,
                                      positions[0]["id"].toString(), school.learners[0]));
    school.addCandidatesFromSecondPosition();
    window.signInAs(school.staff.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/elections")), QStringLiteral("/elections"));
    ASSERT_TRUE(waitUntil([&] {
        return choose(window.page(), QStringLiteral("Election"),
                      QStringLiteral("Prefects 2026 (draft)"));
    }));
    ASSERT_TRUE(waitUntil([&] { return findWidgetByText(root(), marked) != nullptr; }));
    // Several widgets may carry the name, and each has to be a label that draws plain text; one
    // that interprets markup is enough to fail.
    for (QWidget* row : findWidgetsByText(root(), marked)) {
        auto* name = qobject_cast<QLabel*>(row);
        ASSERT_NE(name, nullptr);
        EXPECT_FALSE(drawsAsMarkup(name)) << "the candidate's row";
    }
    // Covers the labels of the whole window, not only those found by the exact name.
    EXPECT_EQ(labelsDrawnAsMarkup(root()).join(u'\n').toStdString(), "");

    ASSERT_TRUE(click(QStringLiteral("Open voting")));
    ASSERT_TRUE(confirmWith(QStringLiteral("Open voting?")));
    ASSERT_TRUE(click(QStringLiteral("Generate unissued codes")));
    ASSERT_TRUE(confirmWith(QStringLiteral("Generate unissued voting codes?")));
    ASSERT_TRUE(waitFor(QStringLiteral("Save voting codes now")));
    QWidget* receipt = shownDialog(root());
    ASSERT_NE(receipt, nullptr);
    // The receipt puts the class and then the code after the name, so the line is matched up to
    // the code.
    const QString receiptLine = marked + QStringLiteral(" - Basic 8 - ");
    ASSERT_TRUE(showsText(receipt, receiptLine));
    EXPECT_EQ(labelsDrawnAsMarkup(receipt).join(u'\n').toStdString(), "");

    ASSERT_TRUE(click(QStringLiteral("Save private CSV")));
    ASSERT_TRUE(waitUntil([&] { return !documents->saved.isEmpty(); }));
    // Stays empty unless a row carries the name exactly as written, so an escaped or stripped name
    // in the export fails the assertion after the loop. The heading row is passed over because its
    // first cell is "Name".
    QString code;
    for (const QJsonValue& row : readCsvIndependently(documents->saved)) {
        if (row[0].toString() == marked)
            code = row[3].toString();
    }
    ASSERT_FALSE(code.isEmpty()) << "the saved codes name the learner as written";
    ASSERT_TRUE(click(QStringLiteral("Print private code slips")));
    ASSERT_TRUE(waitUntil([&] { return documents->printed == 1; }));
    EXPECT_TRUE(pdfText(folder.filePath(QStringLiteral("printed.pdf"))).contains(marked))
        << "the printed slips";
    ASSERT_TRUE(click(QStringLiteral("Done - I have saved the codes")));

    // The learner's own ballot at the voting station.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("election"), school.election);
    // Prepared only now, after voting was opened through the page, and under the same election as
    // the code.
    query.addQueryItem(QStringLiteral("station"), school.prepareStation());
    // open() answers the path without its query, so the expected value has no election or station
    // in it.
    ASSERT_EQ(window.open(QStringLiteral("/student-vote?") + query.toString(QUrl::FullyEncoded)),
              QStringLiteral("/student-vote"));
    // The code comes from the saved file, so opening the ballot also proves that the export holds
    // a working code.
    typeInto(window.page(), QStringLiteral("Voting code"), code);
    ASSERT_TRUE(press(window.page(), QStringLiteral("Open my ballot")));
    // Waits for the second position's candidate, whose name holds no markup. If the marked name is
    // then missing, the failure below is about that name and not about a ballot that never loaded.
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Ŋkansa Ɛfua")));
    auto* choice = qobject_cast<QRadioButton*>(findWidgetByText(window.page(), marked));
    ASSERT_NE(choice, nullptr) << "the ballot names the candidate as written";
    // A screen reader reads the accessible name, which must not differ from the text on the
    // screen.
    EXPECT_EQ(choice->accessibleName(), marked);
    EXPECT_EQ(labelsDrawnAsMarkup(window.page()).join(u'\n').toStdString(), "");
}

// Codes are issued and voting is closed through the service while the school is still active,
// since these changes are ones a suspended school may no longer make.
TEST_F(ElectionsPageTest, WithoutWritePermissionOnlyPrintingStaysOn) {
    const ElectionSchool school = ElectionSchool::create(QStringLiteral("Prefects 2026"));
    school.openWithCodes();
    app::elections::ElectionService admin{*school.staff.school.admin.client};
    runTask(admin.state(school.election, QStringLiteral("close")));
    // A suspended school's administrator reads its elections but may change nothing.
    window.signInAs(school.staff.school.admin);
    // Set directly in the database after the sign-in, so the administrator has a session and only
    // the school's status stands in the way of writing.
    TestBackend::get().sql(
        "UPDATE public.schools SET platform_status = 'suspended' WHERE id = $1::uuid RETURNING id",
        {school.staff.school.id});
    // The page is built from its route and held by the test itself, outside the window, so the
    // lookups below start from page.get() and not from root().
    std::unique_ptr<QWidget> page(app::buildPage(router::Location(QStringLiteral("/elections"))));
    page->resize(1200, 900);
    page->show();
    ASSERT_TRUE(waitUntil([&] {
        return chooseOption(page.get(), QStringLiteral("Election"),
                            QStringLiteral("Prefects 2026 (closed)"));
    }));
    ASSERT_TRUE(
        waitUntil([&] { return showsText(page.get(), QStringLiteral("Prefects 2026 - closed")); }));
    // Creating needs the right to write and is off, while printing the results only reads and
    // stays on. Checking both shows that the page does not simply disable everything.
    EXPECT_FALSE(buttonShowing(page.get(), QStringLiteral("Create election"))->isEnabled());
    EXPECT_TRUE(buttonShowing(page.get(), QStringLiteral("Print final results"))->isEnabled());
    // Puts the school back to active once the checks are done.
    TestBackend::get().sql(
        "UPDATE public.schools SET platform_status = 'active' WHERE id = $1::uuid RETURNING id",
        {school.staff.school.id});
}

} // namespace
} // namespace velmora::test
