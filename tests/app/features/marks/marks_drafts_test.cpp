// Marks typed and not saved are never lost: they reach the device draft when the window closes,
// is deactivated or minimised, and when the page goes; a conflicting save keeps them and their
// draft; reopening the period offers the draft, and cells that changed on the server meanwhile
// wait for the teacher's review.
#include "app/core/assessment/assessment_service.h"
#include "app/core/assessment/marks_draft_service.h"
#include "platform/storage/secure_store.h"
#include "tests/app/features/marks/marks_page_support.h"
#include "tests/support/marks_school.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QAction>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWindowStateChangeEvent>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

const QString ama = QStringLiteral("Ama Mensah");
const QString kofi = QStringLiteral("Kofi Boateng");
const QString marksChanged = QStringLiteral(
    "Marks changed since you opened them. Reload the marks and review them before saving.");

// Each test gets its own school, period and in-memory store. The members are initialised in the
// order they stand, and period needs hill, so hill must stay first. Learner 0 is Ama and learner 1
// is Kofi, as in the list given to create.
class MarksDrafts : public ::testing::Test {
protected:
    MarksSchool hill = MarksSchool::create({ama, kofi});
    QString period = hill.addPeriod(hill.termId);
    storage::MemorySecureStore store;

    // The key joins teacher, school and period, so the tests reach the same entry that the page
    // under test writes for the signed-in teacher.
    QString draftKey() const {
        return app::assessment::MarksDraftService::key(hill.teacher.userId, hill.school.id, period);
    }
    // The stored draft's cell texts by cell key; empty without a draft.
    QMap<QString, QString> draftTexts() {
        // A new draft service over the same store reads what was really written, not what a page
        // holds in memory.
        QMap<QString, QString> texts;
        const std::optional<QJsonObject> draft =
            runTask(app::assessment::MarksDraftService(&store).read(draftKey()));
        if (!draft)
            return texts;
        // The draft holds an object "cells" that maps each cell key to an object with a "text". A
        // draft without "cells" gives an empty map, just as no draft does.
        const QJsonObject cells = draft->value(QStringLiteral("cells")).toObject();
        for (auto cell = cells.begin(); cell != cells.end(); ++cell)
            texts.insert(cell.key(),
                         cell.value().toObject().value(QStringLiteral("text")).toString());
        return texts;
    }
    // The key is the learner's id, two colons and the component's id, the form that both the draft
    // and storedMarks use. The learner is a position in learnerIds, so it must be 0 or 1 here.
    QString cellKey(int learner, const QString& component) const {
        return hill.learnerIds.at(learner) + QStringLiteral("::") + component;
    }
    // The page fills in after it opens, so this waits for Ama's first cell before a test types. A
    // failed assertion here returns only from this helper; the test that called it runs on.
    void openAsTeacher(AppWindow& window) {
        window.signInAs(hill.teacher);
        window.open(QStringLiteral("/marks?period=") + period);
        ASSERT_TRUE(waitUntil([&] { return markCell(window.page(), ama, classScoreTitle); }));
    }
};

TEST_F(MarksDrafts, LeavingTheWindowRightAfterTypingStillLeavesADraft) {
    struct Case {
        const char* name;
        std::function<void(AppWindow&)> leave;
    };
    const Case cases[] = {
        {"window closed", [](AppWindow& w) { w.window.close(); }},
        {"window deactivated",
         [](AppWindow& w) {
             // The event is sent straight to the window and handled before sendEvent returns, so
             // this case does not depend on the platform really moving the activation elsewhere.
             QEvent deactivate(QEvent::WindowDeactivate);
             QCoreApplication::sendEvent(&w.window, &deactivate);
         }},
        {"window minimised", [](AppWindow& w) { w.window.setWindowState(Qt::WindowMinimized); }},
        {"page left", [](AppWindow& w) { w.open(QStringLiteral("/dashboard")); }},
    };
    for (const Case& c : cases) {
        // The cases share one store. Without this, the 61 left by the case before would pass the
        // check even if this way of leaving wrote nothing.
        runTask(app::assessment::MarksDraftService(&store).deleteDraft(draftKey()));
        AppWindow window(&store);
        openAsTeacher(window);
        typeMark(window.page(), kofi, examTitle, QStringLiteral("61"));
        // Well within the 400 ms that typing waits before it writes.
        c.leave(window);
        // The draft is read while the window object still exists, so its destructor cannot be what
        // wrote it.
        EXPECT_EQ(draftTexts().value(cellKey(1, hill.examId)), QStringLiteral("61")) << c.name;
    }
}

TEST_F(MarksDrafts, AConflictingSaveKeepsTheTypedMarksWhichComeBackForReview) {
    // Ama's mark takes three values in this test: 20 when the page opens, 25 as the teacher types,
    // and 22 from the administrator. The page therefore saves against a version that is no longer
    // current.
    hill.storeMark(period, hill.learnerIds.at(0), hill.classScoreId, QStringLiteral("20"));
    AppWindow window(&store);
    openAsTeacher(window);
    QWidget* page = window.page();
    typeMark(page, ama, classScoreTitle, QStringLiteral("25"));
    typeMark(page, kofi, classScoreTitle, QStringLiteral("18"));

    // Meanwhile the administrator changes Ama's mark from another computer.
    app::assessment::AssessmentService admin(*hill.school.admin.client);
    // The administrator reads the mark first because a save names the version it expects to
    // replace; with the current updated_at, the 22 is accepted.
    const QJsonArray before =
        runTask(admin.scores(period, {hill.learnerIds.at(0)}, {hill.classScoreId}));
    const QJsonObject change{{QStringLiteral("assessment_period_id"), period},
                             {QStringLiteral("student_id"), hill.learnerIds.at(0)},
                             {QStringLiteral("component_id"), hill.classScoreId},
                             {QStringLiteral("raw_score"), 22},
                             {QStringLiteral("expected_updated_at"),
                              before.first().toObject().value(QStringLiteral("updated_at"))}};
    runTask(admin.saveMarksBatch(period, {change}));

    ASSERT_TRUE(clickText(page, QStringLiteral("Save marks")));
    ASSERT_TRUE(eventuallyShows(&window.window, marksChanged));
    EXPECT_EQ(markCell(page, ama, classScoreTitle)->text(), QStringLiteral("25"));
    // Kofi's 18 conflicts with nothing, yet it stays unsaved along with Ama's 25, so one changed
    // cell holds back the whole save.
    EXPECT_TRUE(showsText(page, QStringLiteral("2 unsaved")));
    EXPECT_TRUE(markCell(page, ama, classScoreTitle)->isEnabled());
    EXPECT_EQ(draftTexts().value(cellKey(0, hill.classScoreId)), QStringLiteral("25"));
    EXPECT_EQ(draftTexts().value(cellKey(1, hill.classScoreId)), QStringLiteral("18"));
    // The refused 25 must not have overwritten the administrator's 22.
    EXPECT_EQ(hill.storedMarks(period).value(cellKey(0, hill.classScoreId)), QStringLiteral("22"));

    // Opening the period again shows the server's marks and offers the draft.
    window.open(QStringLiteral("/dashboard"));
    // Going by way of the dashboard makes /marks open afresh, so the page pointer taken earlier is
    // out of date and is fetched again below.
    window.open(QStringLiteral("/marks?period=") + period);
    ASSERT_TRUE(eventuallyShows(&window.window, QStringLiteral("Restore unsaved marks?")));
    ASSERT_TRUE(clickText(&window.window, QStringLiteral("Restore draft")));
    ASSERT_TRUE(eventuallyShows(window.page(), QStringLiteral("1 draft entries need review")));
    page = window.page();
    EXPECT_TRUE(
        showsText(page, QStringLiteral("Draft restored. Review entries, then select Save marks.")));
    EXPECT_TRUE(showsText(page, QStringLiteral("These marks changed on another device.")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Ama Mensah — Class Score (SBA)")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Device draft: 25 • Server: 22")));
    // The conflicting cell keeps the server's 22 until the teacher decides; the draft's 25 appears
    // only in the review text.
    EXPECT_EQ(markCell(page, ama, classScoreTitle)->text(), QStringLiteral("22"));
    EXPECT_EQ(markCell(page, kofi, classScoreTitle)->text(), QStringLiteral("18"))
        << "a cell nobody else changed is restored";

    QAction* useDraft = nullptr;
    // The choice sits in a menu that is not open, so it is looked up among the menus' actions and
    // triggered directly instead of being clicked.
    for (QMenu* menu : page->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Use reviewed draft value"))
                useDraft = action;
        }
    }
    ASSERT_NE(useDraft, nullptr);
    useDraft->trigger();
    ASSERT_TRUE(waitUntil([&] { return !showsText(page, QStringLiteral("need review")); }));
    EXPECT_EQ(markCell(page, ama, classScoreTitle)->text(), QStringLiteral("25"));

    ASSERT_TRUE(clickText(page, QStringLiteral("Save marks")));
    ASSERT_TRUE(eventuallyShows(&window.window, QStringLiteral("Marks saved successfully.")));
    // This save is accepted although the first was refused: taking the reviewed value lets 25
    // replace the 22 that the teacher has now seen.
    EXPECT_EQ(hill.storedMarks(period).value(cellKey(0, hill.classScoreId)), QStringLiteral("25"));
    EXPECT_EQ(hill.storedMarks(period).value(cellKey(1, hill.classScoreId)), QStringLiteral("18"));
    EXPECT_TRUE(draftTexts().isEmpty()) << "the saved draft is removed";
}

// Both ways of reloading must reach the review without leaving the page, unlike the test above,
// which opens the period anew.
TEST_F(MarksDrafts, AfterARefusedSaveReloadingOnThePageLeadsToTheReview) {
    struct Case {
        const char* name;
        std::function<void(QWidget* page)> reload;
    };
    const Case cases[] = {
        {"F5", [](QWidget* page) { QTest::keyClick(page, Qt::Key_F5); }},
        {"Refresh",
         [](QWidget* page) {
             QAbstractButton* refresh = nullptr;
             // The button is matched by its accessible name, and hidden ones are passed over
             // because a user could not click them.
             for (auto* button : page->findChildren<QAbstractButton*>()) {
                 if (button->accessibleName() == QLatin1String("Refresh") && button->isVisible())
                     refresh = button;
             }
             // This assertion leaves only the lambda; the test then goes on and fails at the wait
             // for the restore question.
             ASSERT_NE(refresh, nullptr);
             clickWidget(refresh);
         }},
    };
    for (const Case& reloading : cases) {
        SCOPED_TRACE(reloading.name);
        // The case before leaves a draft of 25 and a server mark of 22, so both are put back: no
        // draft, and 20 on the server.
        runTask(app::assessment::MarksDraftService(&store).deleteDraft(draftKey()));
        hill.storeMark(period, hill.learnerIds.at(0), hill.classScoreId, QStringLiteral("20"));
        AppWindow window(&store);
        openAsTeacher(window);
        QWidget* page = window.page();
        typeMark(page, ama, classScoreTitle, QStringLiteral("25"));

        // Meanwhile the administrator changes Ama's mark from another computer.
        app::assessment::AssessmentService admin(*hill.school.admin.client);
        const QJsonArray before =
            runTask(admin.scores(period, {hill.learnerIds.at(0)}, {hill.classScoreId}));
        // This moves the mark from 20 to 22 behind the open page, so the page's save of 25 expects
        // a version that is gone.
        const QJsonObject change{{QStringLiteral("assessment_period_id"), period},
                                 {QStringLiteral("student_id"), hill.learnerIds.at(0)},
                                 {QStringLiteral("component_id"), hill.classScoreId},
                                 {QStringLiteral("raw_score"), 22},
                                 {QStringLiteral("expected_updated_at"),
                                  before.first().toObject().value(QStringLiteral("updated_at"))}};
        runTask(admin.saveMarksBatch(period, {change}));
        ASSERT_TRUE(clickText(page, QStringLiteral("Save marks")));
        ASSERT_TRUE(eventuallyShows(&window.window, marksChanged));

        reloading.reload(page);
        ASSERT_TRUE(eventuallyShows(&window.window, QStringLiteral("Restore unsaved marks?")));
        ASSERT_TRUE(clickText(&window.window, QStringLiteral("Restore draft")));
        // Only Ama's cell was typed into, so the draft has one entry, and that one conflicts.
        ASSERT_TRUE(eventuallyShows(page, QStringLiteral("1 draft entries need review")));
        EXPECT_EQ(window.page(), page) << "the same page, reloaded in place";
        EXPECT_TRUE(showsText(page, QStringLiteral("Device draft: 25 • Server: 22")));
        EXPECT_EQ(markCell(page, ama, classScoreTitle)->text(), QStringLiteral("22"));
    }
}

TEST_F(MarksDrafts, AnUnreadableOrLockedDraftLeavesTheServerMarksAndTheDraftAlone) {
    // Text that is not JSON is stored under the very key the page reads, so the page finds a draft
    // it cannot parse.
    store.write(draftKey(), QStringLiteral("{not json"));
    {
        AppWindow window(&store);
        openAsTeacher(window);
        EXPECT_TRUE(
            eventuallyShows(&window.window, QStringLiteral("Your device draft could not be "
                                                           "read. Server marks are unchanged.")));
        // The broken text must still be there unchanged: the page reports it but neither deletes
        // nor overwrites it.
        EXPECT_EQ(store.read(draftKey()), QStringLiteral("{not json"));
    }
    // The cells are passed bare here, while draftTexts looks for them under "cells". The null
    // expected_updated_at fits a cell that had no stored mark when it was typed into.
    runTask(app::assessment::MarksDraftService(&store).write(
        draftKey(),
        QJsonObject{{cellKey(0, hill.examId),
                     QJsonObject{{QStringLiteral("text"), QStringLiteral("40")},
                                 {QStringLiteral("expected_updated_at"), QJsonValue()}}}}));
    // The status is set directly in the database, after the draft is written and before the window
    // opens, so the page meets a draft for a period that is already submitted.
    TestBackend::get().sql(QStringLiteral("UPDATE public.assessment_periods SET status = "
                                          "'submitted' WHERE id = $1::uuid RETURNING id"),
                           {period});
    AppWindow window(&store);
    openAsTeacher(window);
    EXPECT_TRUE(eventuallyShows(
        &window.window, QStringLiteral("A device draft exists, but this assessment is locked. "
                                       "Ask your administrator to reopen it before editing.")));
    // The locked period cannot take the 40, but the draft keeps it for when the period is
    // reopened.
    EXPECT_EQ(draftTexts().value(cellKey(0, hill.examId)), QStringLiteral("40"));
}

} // namespace
} // namespace velmora::test
