// The class-teacher dialog on its own: year switches whose replies come back out of order, and
// what a failed save leaves.
#include "app/features/classes/class_teacher_dialog.h"
#include "platform/base/errors.h"
#include "tests/support/page_helpers.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace velmora;
using app::ClassTeacherChoice;
using app::ClassTeacherDialog;

namespace {

// Drives the class-teacher dialog with in-memory readers and savers, so that each test decides
// when a reply arrives and whether a save fails. The fixture arrays supply the years and teachers
// to choose from, and Window gives the dialog a visible parent. A reply can be held back on a
// single-shot timer, which suspends its coroutine while the event loop keeps running. The tests
// open the dialog, work it through its visible labels, and then compare choice() with what the
// widgets show.
QCoro::Task<void> pause(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// Only y26 is marked current, and it stands between a later and an earlier year, so the current
// year is neither the first nor the last entry.
QJsonArray years() {
    return {QJsonObject{{"id", "y27"}, {"name", "2026/2027"}, {"is_current", false}},
            QJsonObject{{"id", "y26"}, {"name", "2025/2026"}, {"is_current", true}},
            QJsonObject{{"id", "y25"}, {"name", "2024/2025"}, {"is_current", false}}};
}

// A teacher is picked by full_name and comes back as an id: choosing Ama Owusu gives t-ama.
QJsonArray teachers() {
    return {QJsonObject{{"id", "t-yaw"}, {"full_name", "Yaw Mensah"}},
            QJsonObject{{"id", "t-kofi"}, {"full_name", "Kofi Boateng"}},
            QJsonObject{{"id", "t-ama"}, {"full_name", "Ama Owusu"}}};
}

struct Window {
    Window() {
        root.resize(900, 700);
        root.show();
    }
    QWidget root;
};

} // namespace

// The switches ask for y25, y27 and y26 in turn, but the replies arrive as y26 after about 20 ms,
// y27 after 300 and y25 after 500. A dialog that took whichever reply came last would end on
// t-kofi, so t-ama at the end shows that the late replies were dropped.
TEST(ClassTeacherDialog, OnlyTheLatestYearSwitchFillsTheDialogWhateverOrderRepliesComeIn) {
    // Each year's stored class teacher, and how long its reply takes: the earlier switches
    // answer last.
    struct Stored {
        const char* teacher;
        int delayMs;
    };
    const QHash<QString, Stored> stored = {
        {"y25", {"t-kofi", 500}}, {"y27", {"t-yaw", 300}}, {"y26", {"t-ama", 20}}};
    QStringList asked;
    int answered = 0;
    // After the pause the captures are reached through the lambda object, so that object and the
    // captured locals have to live until the reply resumes. yearId is taken by value and is
    // therefore kept in the coroutine itself.
    ClassTeacherDialog::Reader read =
        [&stored, &asked, &answered](QString yearId) -> QCoro::Task<std::optional<QJsonObject>> {
        asked.append(yearId);
        co_await pause(stored.value(yearId).delayMs);
        ++answered;
        co_return QJsonObject{
            {"teacher_user_id", QString::fromLatin1(stored.value(yearId).teacher)},
            {"can_register_learners", true}};
    };
    ClassTeacherDialog::Saver save = [](ClassTeacherChoice) -> QCoro::Task<void> { co_return; };

    Window window;
    QPointer<ClassTeacherDialog> dialog = new ClassTeacherDialog(
        &window.root, QStringLiteral("Basic 6"), years(), teachers(),
        ClassTeacherChoice{QStringLiteral("y26"), std::nullopt, false}, read, save);
    dialog->open();
    ASSERT_TRUE(test::showsText(dialog, QStringLiteral("Class teacher — Basic 6")));

    ASSERT_TRUE(test::choose(dialog, QStringLiteral("Academic year"), QStringLiteral("2024/2025")));
    ASSERT_TRUE(test::choose(dialog, QStringLiteral("Academic year"), QStringLiteral("2026/2027")));
    ASSERT_TRUE(test::choose(dialog, QStringLiteral("Academic year"), QStringLiteral("2025/2026")));
    EXPECT_FALSE(test::buttonShowing(dialog, QStringLiteral("Save assignment"))->isEnabled())
        << "saving waits for the year's reply";

    // Three switches mean three reads: going back to y26, the year the dialog started with, asks
    // again too.
    ASSERT_TRUE(test::waitUntil([&] { return asked.size() == 3; }));
    // Every reply, the latest switch's first, has come in before the dialog is read.
    ASSERT_TRUE(test::waitUntil([&] { return answered == 3; }));
    // A condition that is never met makes this a plain 50 ms wait. answered goes up before the
    // reply is returned, so the count alone does not prove that the dialog has handled the last
    // one.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(dialog->choice().yearId, QStringLiteral("y26"));
    EXPECT_EQ(dialog->choice().teacherId, std::optional<QString>(QStringLiteral("t-ama")));
    EXPECT_TRUE(test::showsText(dialog, QStringLiteral("Ama Owusu")));
    EXPECT_TRUE(test::buttonShowing(dialog, QStringLiteral("Save assignment"))->isEnabled());
}

TEST(ClassTeacherDialog, AFailedSaveKeepsItsErrorUntilAnotherTeacherIsChosen) {
    int saves = 0;
    // The test never switches the year, so a reply without a stored record is enough.
    ClassTeacherDialog::Reader read = [](QString) -> QCoro::Task<std::optional<QJsonObject>> {
        co_return std::nullopt;
    };
    ClassTeacherDialog::Saver save = [&saves](ClassTeacherChoice) -> QCoro::Task<void> {
        ++saves;
        throw FormatError(QStringLiteral("Select an active class for the class teacher."));
        // Never reached, but its presence makes the lambda a coroutine. Without it the exception
        // would leave the call itself instead of being kept in the task until it is awaited.
        co_return;
    };
    Window window;
    QPointer<ClassTeacherDialog> dialog = new ClassTeacherDialog(
        &window.root, QStringLiteral("Basic 6"), years(), teachers(),
        ClassTeacherChoice{QStringLiteral("y26"), std::nullopt, false}, read, save);
    dialog->open();

    // "Not assigned" leaves the learner registration box off and disabled.
    QWidget* registration = test::findWidgetByText(
        dialog, QStringLiteral("Allow learner registration and profile editing"));
    // The same pointer is checked again after a teacher is chosen, so the dialog has to keep this
    // widget and only enable it.
    ASSERT_NE(registration, nullptr);
    EXPECT_FALSE(registration->isEnabled());

    ASSERT_TRUE(
        test::choose(dialog, QStringLiteral("Class teacher"), QStringLiteral("Kofi Boateng")));
    EXPECT_TRUE(registration->isEnabled());
    ASSERT_TRUE(
        test::clickText(dialog, QStringLiteral("Allow learner registration and profile editing")));
    ASSERT_TRUE(test::clickText(dialog, QStringLiteral("Save assignment")));
    ASSERT_TRUE(test::waitUntil([&] {
        return test::showsText(dialog,
                               QStringLiteral("Select an active class for the class teacher."));
    }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(test::buttonShowing(dialog, QStringLiteral("Save assignment"))->isEnabled());

    // Ticking the box alone does not clear the error; choosing a teacher does.
    ASSERT_TRUE(
        test::clickText(dialog, QStringLiteral("Allow learner registration and profile editing")));
    EXPECT_FALSE(test::buttonShowing(dialog, QStringLiteral("Save assignment"))->isEnabled());
    ASSERT_TRUE(test::choose(dialog, QStringLiteral("Class teacher"), QStringLiteral("Ama Owusu")));
    EXPECT_FALSE(test::showsText(dialog, QStringLiteral("Select an active class")));
    EXPECT_TRUE(test::buttonShowing(dialog, QStringLiteral("Save assignment"))->isEnabled());
    EXPECT_FALSE(dialog->choice().mayRegister) << "a new teacher starts without the permission";
    // Save was pressed once, so neither the tick nor the new teacher may start a save of its own.
    EXPECT_EQ(saves, 1);
}
