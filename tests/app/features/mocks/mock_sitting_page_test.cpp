// The mock sitting page, offscreen against the local backend: marks paper by paper, a second
// window's change, unsaved marks, index numbers, publication, results, printing and progress.
#include "app/features/mocks/mock_sitting_page.h"
#include "app/widgets/snack_bar.h"
#include "platform/host/plugin_registry.h"
#include "tests/app/features/mocks/mock_page_fixture.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/pdf_text.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace velmora::test {
namespace {

// The stored marks of the sitting's paper, by learner name; a learner without a mark is absent.
QMap<QString, QString> storedMarks(const QString& sittingId, const QString& paperTitle) {
    // The inner join on the register keys each mark by the learner's full name, so the tests can
    // compare whole maps. QMap sorts by name, so the order of the rows doesn't matter, and two
    // learners of one name would share one entry. The score is cast to text, so a stored zero
    // arrives as "0", while a blank has no entry.
    QMap<QString, QString> marks;
    for (const QJsonValue& row : TestBackend::get().sql(
             QStringLiteral("SELECT r.full_name, m.raw_score::text AS score "
                            "FROM velmora_private.mock_marks m "
                            "JOIN velmora_private.mock_papers p ON p.id = m.paper_id "
                            "JOIN velmora_private.mock_register r ON r.sitting_id = p.sitting_id "
                            "AND r.student_id = m.student_id "
                            "WHERE p.sitting_id = $1::uuid AND p.title = $2"),
             {sittingId, paperTitle}))
        marks.insert(row[QStringLiteral("full_name")].toString(),
                     row[QStringLiteral("score")].toString());
    return marks;
}

// Drives the page as a user would, finding fields and buttons by the text they show, and reads the
// database through storedMarks to see what was really saved. A test creates its sittings through
// mocks first, then calls openSitting, which leaves the page loaded and idle. The helpers look
// widgets up at each call instead of keeping them, because a redraw replaces the rows.
class MockSittingPageTest : public MockPageTest {
protected:
    // Returns void because gtest's ASSERT macros return from the function they stand in. The
    // sitting must exist before this is called, since it is opened from the list.
    void openSitting(const StaffAccount& account, const QString& title) {
        openAs(account);
        ASSERT_TRUE(waitUntil([&] {
            return clickNear(root(), title + QStringLiteral(" — Basic 9"), QStringLiteral("Open"));
        }));
        // The list page is headed "Basic 9 Mock Examinations" and the sitting page "Mock
        // examination"; the lower-case e tells them apart.
        ASSERT_TRUE(waitFor(QStringLiteral("Mock examination")));
        // The list page has a Refresh button too, so the heading is awaited first. The button
        // being enabled again, with the title shown, marks the end of loading.
        ASSERT_TRUE(waitUntil([&] {
            QPushButton* refresh = buttonShowing(root(), QStringLiteral("Refresh"));
            return refresh && refresh->isEnabled() && showsText(root(), title);
        }));
    }
    // The page draws its rows anew after each answer and Qt shows new widgets on the next turn
    // of the event loop, so a field or button is looked up once it is drawn again.
    QLineEdit* markOf(const QString& learner) {
        QLineEdit* edit = nullptr;
        // The assignment inside the condition keeps the last lookup, so a timeout leaves null and
        // the result of the wait needs no check. The pointer holds only until the next redraw;
        // look the field up again after a save or a refresh.
        waitUntil([&] { return (edit = fieldLabelled(root(), learner)) != nullptr; });
        return edit;
    }
    QString markText(const QString& learner) {
        QLineEdit* edit = markOf(learner);
        return edit ? edit->text() : QStringLiteral("(no field)");
    }
    bool buttonEnabled(const QString& text) {
        QPushButton* button = nullptr;
        // Waits for the button to appear, not for it to become enabled: the state is read once,
        // and a button that never appears counts as disabled too. Use click where the button has
        // yet to become enabled.
        waitUntil([&] { return (button = buttonShowing(root(), text)) != nullptr; });
        return button && button->isEnabled();
    }
    // Picks an option once the drop-down is drawn and enabled (sections draw on the next turn).
    bool pick(const QString& label, const QString& option) {
        return waitUntil([&] { return chooseOption(root(), label, option); });
    }
    bool answer(const QString& title, const QString& button) {
        // Returns as soon as the button is pressed, without waiting for the page to act on it, so
        // callers wait for the outcome themselves.
        return waitFor(title) && press(shownDialog(root()), button);
    }
    // Presses Enter on the question once it has opened, where the keyboard focus is, and waits
    // until the page has acted on the answer (the question is deleted then).
    bool enterOn(const QString& title) {
        if (!waitFor(title))
            return false;
        // QPointer turns null when the question is deleted, which is the sign awaited below; a
        // plain pointer would be left dangling.
        QPointer<QWidget> question = shownDialog(root());
        return keyOnOpened(question) && waitUntil([&] { return !question; });
    }
    QString snackMessage() {
        const app::SnackBar* bar = app::SnackBar::current(window.page());
        // No bar gives an empty message, so a test can poll this from before the bar appears.
        return bar ? bar->message() : QString();
    }
};

// One story in which each stage builds on the marks left by the one before: 40 and 0 are stored
// first, then a 25 for the third learner is typed, refused, kept through three attempts to leave,
// discarded, typed again and saved.
TEST_F(MockSittingPageTest, TeacherEntersTheirPapersAndAStaleWindowKeepsItsMarks) {
    const QString sitting =
        mocks.createSitting(QStringLiteral("Mock 1"), QStringLiteral("2026-11-02"));
    openSitting(mocks.teacher, QStringLiteral("Mock 1"));
    // The sitting also has an English Language paper, which the administrator's test below picks.
    // Comparing the whole list shows that this teacher is not offered it.
    EXPECT_EQ(optionsOf(root(), QStringLiteral("Subject / paper")),
              (QStringList{QStringLiteral("Mathematics / Paper 1"),
                           QStringLiteral("Mathematics / Paper 2")}));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Maximum 50 marks • 40% of this subject. Blank is "
                                                 "missing; enter 0 for an actual zero.")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Mock index: NOT ASSIGNED • Student code: ")));
    // Null means that the button is not drawn at all for a teacher, which is stricter than its
    // being disabled.
    EXPECT_EQ(buttonShowing(root(), QStringLiteral("Review and publish")), nullptr);
    EXPECT_EQ(buttonShowing(root(), QStringLiteral("Assign mock index numbers")), nullptr);
    EXPECT_FALSE(buttonEnabled(QStringLiteral("Save mock marks")));

    // A mark the rule refuses stops the save before anything is sent. The first keystroke shows
    // the unsaved line without moving the marks under the pointer.
    const auto markTop = [&] {
        // Looks the field up at each call, since a redraw may have replaced it, and maps its
        // corner to the window so that a shift of any container around it counts as well.
        return fieldLabelled(root(), QStringLiteral("Ŋkansa Yaw"))->mapTo(root(), QPoint()).y();
    };
    const int topBefore = markTop();
    typeInto(root(), QStringLiteral("Abena Mɛnsah"), QStringLiteral("12.345"));
    EXPECT_TRUE(
        showsText(root(), QStringLiteral("Unsaved marks — save this paper before publication.")));
    // Layout changes are applied by the event loop, so the loop has to run before the position is
    // compared; measured at once, a shift still pending would go unnoticed.
    QTest::qWait(50);
    EXPECT_EQ(markTop(), topBefore);
    ASSERT_TRUE(click(QStringLiteral("Save mock marks")));
    EXPECT_TRUE(waitFor(QStringLiteral("Enter a mark from 0 to 50, with at most two decimals.")));
    // 12.345 lies within 0 to 50 and fails only for its third decimal. Reading the database
    // confirms that nothing of it was stored.
    EXPECT_TRUE(storedMarks(sitting, QStringLiteral("Paper 1")).isEmpty());

    // A blank field is a missing mark, 0 an actual zero.
    typeInto(root(), QStringLiteral("Abena Mɛnsah"), QStringLiteral("40"));
    typeInto(root(), QStringLiteral("Ŋkansa Yaw"), QStringLiteral("0"));
    ASSERT_TRUE(click(QStringLiteral("Save mock marks")));
    // The message comes after the save is done, so the database can be read once without polling.
    ASSERT_TRUE(waitUntil([&] { return snackMessage() == QStringLiteral("Mock marks saved."); }));
    // Three learners but two entries: the one left blank has no row, while the typed 0 has one.
    EXPECT_EQ(storedMarks(sitting, QStringLiteral("Paper 1")),
              (QMap<QString, QString>{{QStringLiteral("Abena Mɛnsah"), QStringLiteral("40")},
                                      {QStringLiteral("Ŋkansa Yaw"), QStringLiteral("0")}}));
    EXPECT_FALSE(showsText(root(), QStringLiteral("Unsaved marks")));

    // Meanwhile the administrator saves another paper in a second window: this window's save is
    // refused and keeps what was typed.
    mocks.saveMarks(sitting, QStringLiteral("Combined"),
                    {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")});
    // The other window saved a different paper, yet this save of Paper 1 is refused: a change
    // anywhere in the sitting makes the window stale, not just one in the same paper.
    typeInto(root(), QStringLiteral("Ɔsei Kwame"), QStringLiteral("25"));
    ASSERT_TRUE(click(QStringLiteral("Save mock marks")));
    EXPECT_TRUE(waitFor(QStringLiteral("This sitting changed. Reload it and try again.")));
    EXPECT_EQ(markText(QStringLiteral("Ɔsei Kwame")), QStringLiteral("25"));
    EXPECT_TRUE(
        showsText(root(), QStringLiteral("Unsaved marks — save this paper before publication.")));
    EXPECT_FALSE(
        storedMarks(sitting, QStringLiteral("Paper 1")).contains(QStringLiteral("Ɔsei Kwame")));

    // Unsaved marks are never dropped without asking.
    ASSERT_TRUE(pick(QStringLiteral("Subject / paper"), QStringLiteral("Mathematics / Paper 2")));
    ASSERT_TRUE(
        answer(QStringLiteral("Discard unsaved mock marks?"), QStringLiteral("Keep editing")));
    // The drop-down already shows Paper 2 when the question opens, so it has to go back to the
    // paper whose marks are still on the page. That happens after the answer, hence the wait.
    EXPECT_TRUE(waitUntil([&] {
        return visibleText(dropDownLabelled(root(), QStringLiteral("Subject / paper"))) ==
               QStringLiteral("Mathematics / Paper 1");
    }));
    EXPECT_EQ(markText(QStringLiteral("Ɔsei Kwame")), QStringLiteral("25"));
    // Enter out of habit keeps editing too.
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Mock examination"), QStringLiteral("Back")));
    // No button is named here: the key goes to whatever has the focus, so this fails if the focus
    // starts on Discard. enterOn returns once the question is gone, so the page can be checked
    // straight away.
    ASSERT_TRUE(enterOn(QStringLiteral("Discard unsaved mock marks?")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Mock examination")));
    EXPECT_EQ(markText(QStringLiteral("Ɔsei Kwame")), QStringLiteral("25"));
    // Going elsewhere through the side menu asks too.
    ASSERT_TRUE(clickText(root(), QStringLiteral("Dashboard")));
    ASSERT_TRUE(
        answer(QStringLiteral("Discard unsaved mock marks?"), QStringLiteral("Keep editing")));
    // The condition is never true, so this just runs the event loop for 100 ms. A wrongly started
    // change of page gets time to show before the path is checked.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(window.currentPath(), QStringLiteral("/mocks"));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Mock examination")));
    EXPECT_EQ(markText(QStringLiteral("Ɔsei Kwame")), QStringLiteral("25"));

    // Refreshing after discarding shows the marks as stored, the second window's included.
    ASSERT_TRUE(click(QStringLiteral("Refresh")));
    ASSERT_TRUE(answer(QStringLiteral("Discard unsaved mock marks?"), QStringLiteral("Discard")));
    // The old row still holds 25 until the reload redraws it, so an empty field is the sign that
    // the stored marks have arrived.
    ASSERT_TRUE(waitUntil([&] {
        const QLineEdit* edit = fieldLabelled(root(), QStringLiteral("Ɔsei Kwame"));
        return edit && edit->text().isEmpty();
    }));
    EXPECT_EQ(markText(QStringLiteral("Abena Mɛnsah")), QStringLiteral("40"));
    typeInto(root(), QStringLiteral("Ɔsei Kwame"), QStringLiteral("25"));
    ASSERT_TRUE(click(QStringLiteral("Save mock marks")));
    // Polls the database for the write itself. That says nothing about the page, which may still
    // be busy, so the next step waits for Refresh as well.
    ASSERT_TRUE(waitUntil([&] {
        return storedMarks(sitting, QStringLiteral("Paper 1"))
                   .value(QStringLiteral("Ɔsei Kwame")) == QStringLiteral("25");
    }));

    // Back is refused while the save still reads the results; once done it asks first.
    ASSERT_TRUE(waitUntil([&] {
        const QPushButton* refresh = buttonShowing(root(), QStringLiteral("Refresh"));
        return refresh && refresh->isEnabled();
    }));
    // 26 differs from the stored 25 so that the last check can tell a discarded mark from one
    // saved on the way out.
    typeInto(root(), QStringLiteral("Ɔsei Kwame"), QStringLiteral("26"));
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Mock examination"), QStringLiteral("Back")));
    ASSERT_TRUE(answer(QStringLiteral("Discard unsaved mock marks?"), QStringLiteral("Discard")));
    ASSERT_TRUE(waitFor(QStringLiteral("Basic 9 Mock Examinations")));
    EXPECT_FALSE(showsText(root(), QStringLiteral("Mock examination")));
    EXPECT_EQ(storedMarks(sitting, QStringLiteral("Paper 1")).value(QStringLiteral("Ɔsei Kwame")),
              QStringLiteral("25"));
}

// Works on two sittings: Mock 1 is complete and published, Mock 2 is a draft that lacks one
// English mark. That gap drives the refused publication, the missing mark in the results and the
// draft report; once it is filled, publication succeeds and progress has two results to compare.
TEST_F(MockSittingPageTest, AdministratorNumbersPublishesPrintsComparesAndReopens) {
    const QString first =
        mocks.createSitting(QStringLiteral("Mock 1"), QStringLiteral("2026-10-05"));
    const QString second =
        mocks.createSitting(QStringLiteral("Mock 2"), QStringLiteral("2026-11-02"));
    // Leaves the third learner without an English mark in Mock 2, which later shows as "1 missing
    // paper mark(s)".
    const QString none;
    // The marks are given in the order Abena, Ŋkansa, Ɔsei. Paper 1 is out of 50 and weighs 40%,
    // Paper 2 is out of 100 and weighs 60%. Abena's 25 and 25 give 20 + 15 = 35% in Mathematics;
    // her 50 and 50 in Mock 2 give 40 + 30 = 70%. The expected results further down rest on these
    // numbers.
    mocks.saveMarks(first, QStringLiteral("Paper 1"), {"25", "50", "0"});
    mocks.saveMarks(first, QStringLiteral("Paper 2"), {"25", "100", "0"});
    mocks.saveMarks(first, QStringLiteral("Combined"), {"60", "70", "80"});
    // Has to follow the marks: a sitting with a gap cannot be published.
    mocks.publish(first);
    mocks.saveMarks(second, QStringLiteral("Paper 1"), {"50", "50", "0"});
    mocks.saveMarks(second, QStringLiteral("Paper 2"), {"50", "100", "0"});
    mocks.saveMarks(second, QStringLiteral("Combined"), {"65", "70", none});
    // Opened after the marks are in, so that the page's first load already has them; a save made
    // behind an open page would make it stale.
    openSitting(mocks.school.admin, QStringLiteral("Mock 2"));

    // Index numbers: unique ignoring case and surrounding blanks, 1 to 32 characters.
    ASSERT_TRUE(click(QStringLiteral("Assign mock index numbers")));
    ASSERT_TRUE(waitFor(QStringLiteral("Basic 9 mock index numbers")));
    QWidget* dialog = shownDialog(root());
    // Exactly the 32 characters allowed; one more digit makes the 33 that the last case expects to
    // be refused.
    const QString longest(32, QLatin1Char('9'));
    // Each case changes only two learners' numbers. " B9-001 " equals "b9-001" once trimmed and
    // compared without case, and three blanks trim down to nothing.
    const struct {
        QString abena;
        QString nkansa;
        QString refusal;
    } refused[]{
        {QStringLiteral("b9-001"), QStringLiteral(" B9-001 "),
         QStringLiteral("Each learner must have a different index number.")},
        {QStringLiteral("b9-001"), QStringLiteral("   "),
         QStringLiteral("Every learner needs an index number (up to 32 characters).")},
        {QStringLiteral("b9-001"), longest + QStringLiteral("9"),
         QStringLiteral("Every learner needs an index number (up to 32 characters).")},
    };
    // Typed once and kept by the dialog through the refusals. As it is valid, each refusal comes
    // from the other two fields.
    typeInto(dialog, QStringLiteral("Ɔsei Kwame"), longest);
    for (const auto& c : refused) {
        typeInto(dialog, QStringLiteral("Abena Mɛnsah"), c.abena);
        typeInto(dialog, QStringLiteral("Ŋkansa Yaw"), c.nkansa);
        ASSERT_TRUE(press(dialog, QStringLiteral("Save index numbers")));
        EXPECT_TRUE(waitUntil([&] { return showsText(dialog, c.refusal); }))
            << c.refusal.toStdString();
    }
    // The number is shown afterwards without its blanks but with its capital B, and b9-001 stays
    // in lower case: case is ignored when comparing, not changed when saving.
    typeInto(dialog, QStringLiteral("Ŋkansa Yaw"), QStringLiteral(" B9-002 "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save index numbers")));
    ASSERT_TRUE(
        waitUntil([&] { return snackMessage() == QStringLiteral("Mock index numbers saved."); }));
    EXPECT_TRUE(waitFor(QStringLiteral("Mock index: b9-001 • Student code: ")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Mock index: B9-002 • Student code: ")));

    // Publication needs every mark: the refusal is told in the question, which stays open.
    ASSERT_TRUE(click(QStringLiteral("Review and publish")));
    ASSERT_TRUE(answer(QStringLiteral("Publish mock results?"), QStringLiteral("Publish")));
    // Held in a QPointer because the question may be hidden or deleted once it is cancelled; the
    // wait below accepts either.
    QPointer<QWidget> question = shownDialog(root());
    EXPECT_TRUE(showsSoon(question, QStringLiteral("Every learner needs a mark in every paper "
                                                   "before publishing.")));
    ASSERT_TRUE(press(question, QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return !question || !question->isVisible(); }));

    // Results of the draft, learner by learner.
    ASSERT_TRUE(click(QStringLiteral("Learner results")));
    ASSERT_TRUE(waitFor(QStringLiteral("Draft preview — unpublished")));
    EXPECT_EQ(
        optionsOf(root(), QStringLiteral("Learner")),
        (QStringList{QStringLiteral("b9-001 — Abena Mɛnsah"), QStringLiteral("B9-002 — Ŋkansa Yaw"),
                     longest + QStringLiteral(" — Ɔsei Kwame")}));
    // Abena is the learner shown first. Her 70% in Mathematics just reaches the minimum of 70 and
    // stays below 80, hence grade 2; a minimum belongs to the grade it opens.
    EXPECT_TRUE(showsText(root(), QStringLiteral("School grade 2")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("70%")));
    EXPECT_TRUE(showsText(
        root(),
        QStringLiteral("School grade minima (Grades 1–9): 80, 70, 60, 55, 50, 45, 40, 35, 0%.")));
    ASSERT_TRUE(pick(QStringLiteral("Learner"), longest + QStringLiteral(" — Ɔsei Kwame")));
    ASSERT_TRUE(waitFor(QStringLiteral("1 missing paper mark(s)")));

    // Printing one learner, then everybody.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    // The test keeps ownership: the registry is handed a plain pointer, and the printer is deleted
    // below only after it has been unregistered.
    auto* printer = new PrintToFile(pdf);
    platform::PluginRegistry::instance().registerPlugin(
        QString::fromLatin1(platform::plugin_names::printing), printer);
    ASSERT_TRUE(click(QStringLiteral("Print learner report")));
    // PrintToFile counts a job after closing the file, so the PDF is complete once the count has
    // risen.
    ASSERT_TRUE(waitUntil([&] { return printer->jobs == 1; }));
    EXPECT_EQ(printer->jobName, QStringLiteral("Velmora_Mock_Report.pdf"));
    EXPECT_EQ(pdfPageCount(pdf), 1);
    // simplified turns line breaks and runs of blanks into single spaces, so the cells of a table
    // row can be matched as one phrase, such as "Mathematics 0 9": 0%, grade 9.
    const QString one = pdfText(pdf).simplified();
    for (const QString& expected :
         {QStringLiteral("Hill Mock School"), QStringLiteral("Ɔsei Kwame"),
          QStringLiteral("Mock index number: ") + longest,
          QStringLiteral("DRAFT — Unpublished preview"),
          QStringLiteral("English Language Missing Pending"), QStringLiteral("Mathematics 0 9")})
        EXPECT_TRUE(one.contains(expected)) << expected.toStdString() << "\n" << one.toStdString();
    // While the print runs, the side menu cannot take the administrator elsewhere.
    printer->held = true;
    // The held printer stops inside print until release is triggered, which keeps the page busy
    // for as long as the checks below need.
    ASSERT_TRUE(click(QStringLiteral("Print all learner reports")));
    auto* sitting = root()->findChild<app::MockSittingPage*>();
    ASSERT_NE(sitting, nullptr);
    // Asks the page itself instead of clicking the menu, so that the refusal comes back as a
    // value.
    EXPECT_FALSE(runTask(sitting->mayLeave()));
    EXPECT_EQ(shownDialog(root()), nullptr) << "a refusal while busy asks nothing";
    // The signal only wakes a print that is already waiting for it, so it has to come after the
    // job has started.
    printer->release.trigger();
    ASSERT_TRUE(waitUntil([&] { return printer->jobs == 2; }));
    // The second job overwrites the first one's file, so these are its pages alone: one for each
    // of the three learners.
    EXPECT_EQ(pdfPageCount(pdf), 3);
    const QString all = pdfText(pdf);
    for (const char* name : {"Abena Mɛnsah", "Ŋkansa Yaw", "Ɔsei Kwame"})
        EXPECT_EQ(all.count(QString::fromUtf8(name)), 1) << name;
    // Unregistered before it is deleted, so that the registry is never left with a pointer to a
    // deleted printer.
    platform::PluginRegistry::instance().unregisterPlugin(
        QString::fromLatin1(platform::plugin_names::printing));
    delete printer;

    // The last mark, then publication locks mark entry.
    ASSERT_TRUE(click(QStringLiteral("Paper marks")));
    ASSERT_TRUE(
        pick(QStringLiteral("Subject / paper"), QStringLiteral("English Language / Combined")));
    // The learners' fields bear the same names in every paper. Abena's 65 is her English mark,
    // where both Mathematics papers hold 50, so it proves that the new paper is drawn before
    // anything is typed into it.
    ASSERT_TRUE(waitUntil([&] {
        const QLineEdit* edit = fieldLabelled(root(), QStringLiteral("Abena Mɛnsah"));
        return edit && edit->text() == QStringLiteral("65");
    }));
    typeInto(root(), QStringLiteral("Ɔsei Kwame"), QStringLiteral("55.5"));
    // Every mark is now on the page, but the last one is unsaved, and that alone holds publication
    // back.
    EXPECT_FALSE(buttonEnabled(QStringLiteral("Review and publish")));
    ASSERT_TRUE(click(QStringLiteral("Save mock marks")));
    // click waits until the button is enabled, and so until the save has finished.
    ASSERT_TRUE(click(QStringLiteral("Review and publish")));
    ASSERT_TRUE(answer(QStringLiteral("Publish mock results?"), QStringLiteral("Publish")));
    ASSERT_TRUE(waitFor(QStringLiteral("2026/2027 • 2026-11-02 • published")));
    EXPECT_TRUE(waitFor(QStringLiteral("Published results are locked.")));
    const QLineEdit* lockedMark = markOf(QStringLiteral("Ɔsei Kwame"));
    ASSERT_NE(lockedMark, nullptr);
    EXPECT_FALSE(lockedMark->isEnabled());
    // Typed as 55.5; the locked field shows the mark with two decimals.
    EXPECT_EQ(markText(QStringLiteral("Ɔsei Kwame")), QStringLiteral("55.50"));
    EXPECT_FALSE(buttonEnabled(QStringLiteral("Assign mock index numbers")));

    // Progress across the two published sittings, for the selected learner and subject.
    ASSERT_TRUE(click(QStringLiteral("Mock progress")));
    ASSERT_TRUE(pick(QStringLiteral("Learner"), QStringLiteral("b9-001 — Abena Mɛnsah")));
    // Mathematics went from 35% in Mock 1 to 70% in Mock 2. The difference is in percentage
    // points; relative to the first result it would be 100%.
    ASSERT_TRUE(
        waitFor(QStringLiteral("First to latest available result: +35 percentage points.")));
    EXPECT_EQ(visibleText(dropDownLabelled(root(), QStringLiteral("Subject"))),
              QStringLiteral("Mathematics"));
    EXPECT_TRUE(showsText(root(), QStringLiteral("35%")));
    ASSERT_TRUE(pick(QStringLiteral("Subject"), QStringLiteral("English Language")));
    // English has a single paper: 60 in Mock 1 and 65 in Mock 2.
    ASSERT_TRUE(waitFor(QStringLiteral("First to latest available result: +5 percentage points.")));

    // Reopening needs a reason the server accepts.
    ASSERT_TRUE(click(QStringLiteral("Reopen results")));
    ASSERT_TRUE(waitFor(QStringLiteral("Reopen mock results?")));
    // Four characters, one short of the minimum. The dialog passes it on, and the refusal is then
    // shown by the page.
    typeInto(shownDialog(root()), QStringLiteral("Reason (at least 5 characters)"),
             QStringLiteral("Typo"));
    ASSERT_TRUE(press(shownDialog(root()), QStringLiteral("Reopen")));
    EXPECT_TRUE(waitFor(QStringLiteral("Give a reason of 5 to 500 characters.")));
    // The refused reason is not carried over: the question is opened afresh and a new reason
    // typed.
    ASSERT_TRUE(click(QStringLiteral("Reopen results")));
    ASSERT_TRUE(waitFor(QStringLiteral("Reopen mock results?")));
    typeInto(shownDialog(root()), QStringLiteral("Reason (at least 5 characters)"),
             QStringLiteral("English remarked"));
    ASSERT_TRUE(press(shownDialog(root()), QStringLiteral("Reopen")));
    ASSERT_TRUE(waitFor(QStringLiteral("2026/2027 • 2026-11-02 • draft")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Review and publish")));
    // A write empties the progress shown until the chip is chosen again.
    EXPECT_TRUE(waitFor(QStringLiteral("Publish a mock sitting to start tracking progress.")));
    // With Mock 2 a draft again, the comparison worked out from both sittings must not stay on the
    // page.
    EXPECT_FALSE(showsText(root(), QStringLiteral("First to latest available result")));
}

} // namespace
} // namespace velmora::test
