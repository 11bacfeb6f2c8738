// The test that matters most: a teacher types marks, the process is killed without any chance
// to shut down, the application starts again, and the restored draft offers exactly the typed
// marks, which then save.
#include "platform/storage/file_secure_store.h"
#include "tests/app/features/marks/marks_page_support.h"
#include "tests/support/marks_school.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

const QString ama = QStringLiteral("Ama Mensah");
const QString kofi = QStringLiteral("Kofi Boateng");

// The child process and this one share only the backend and one store file, so whatever the
// restored page offers must have reached that file before the kill.
TEST(MarksCrash, MarksTypedBeforeTheProcessIsKilledComeBackAndSave) {
    const MarksSchool hill = MarksSchool::create({ama, kofi});
    const QString period = hill.addPeriod(hill.termId);
    // Kofi's examination starts at 40 on the server, so his typed 0 has to replace a stored mark,
    // while Ama's two marks are new.
    hill.storeMark(period, hill.learnerIds.at(1), hill.examId, QStringLiteral("40"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString storePath = folder.filePath(QStringLiteral("secure-store.json"));

    QProcess teacher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("MARKS_CHILD_STORE"), storePath);
    environment.insert(QStringLiteral("MARKS_CHILD_EMAIL"), hill.teacher.email);
    environment.insert(QStringLiteral("MARKS_CHILD_PASSWORD"), hill.teacher.password);
    environment.insert(QStringLiteral("MARKS_CHILD_PERIOD"), period);
    // Each entry is learner, component title and text joined by semicolons, and entries are joined
    // by bars: the first is "Ama Mensah;Internal Assessment (IAS);27.5".
    environment.insert(
        QStringLiteral("MARKS_CHILD_MARKS"),
        QStringList{ama + QLatin1Char(';') + classScoreTitle + QStringLiteral(";27.5"),
                    ama + QLatin1Char(';') + examTitle + QStringLiteral(";61"),
                    kofi + QLatin1Char(';') + examTitle + QStringLiteral(";0")}
            .join(QLatin1Char('|')));
    teacher.setProcessEnvironment(environment);
    // The child's errors go straight to this test's output, which leaves its standard output to
    // carry only what is read into said below.
    teacher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    teacher.start(buildPath(QStringLiteral(MARKS_TYPING_CHILD)), {});
    ASSERT_TRUE(teacher.waitForStarted());
    QByteArray said;
    // Output can arrive in pieces, so it is gathered until "typed" and its line end are in it. A
    // child that exits early ends the wait too, which is why the word is asserted again
    // afterwards.
    ASSERT_TRUE(waitUntil(
        [&] {
            said += teacher.readAllStandardOutput();
            return said.contains("typed\n") || teacher.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(60)))
        << said.toStdString();
    ASSERT_TRUE(said.contains("typed\n")) << said.toStdString();
    ::kill(pid_t(teacher.processId()), SIGKILL);
    ASSERT_TRUE(teacher.waitForFinished());
    // QProcess reports an end by signal as CrashExit; a NormalExit here would mean the child had
    // closed by itself and could have written its draft on the way out.
    EXPECT_EQ(teacher.exitStatus(), QProcess::CrashExit);
    // The single mark is the 40 stored above. Had the child saved, Ama's two marks would be there
    // as well.
    EXPECT_TRUE(hill.storedMarks(period).size() == 1) << "nothing was saved before the kill";

    // The application starts again on the same device.
    storage::FileSecureStore store(storePath);
    // The window keeps a pointer to the store, so the store is declared first and outlives it.
    AppWindow window(&store);
    window.signInAs(hill.teacher);
    window.open(QStringLiteral("/marks?period=") + period);
    ASSERT_TRUE(eventuallyShows(&window.window, QStringLiteral("Restore unsaved marks?")));
    ASSERT_TRUE(clickText(&window.window, QStringLiteral("Restore draft")));
    QWidget* page = window.page();
    ASSERT_TRUE(eventuallyShows(page, QStringLiteral("3 unsaved")));
    EXPECT_EQ(markCell(page, ama, classScoreTitle)->text(), QStringLiteral("27.5"));
    EXPECT_EQ(markCell(page, ama, examTitle)->text(), QStringLiteral("61"));
    EXPECT_EQ(markCell(page, kofi, examTitle)->text(), QStringLiteral("0"));
    // This cell was never typed into and has no mark on the server, so the draft must not fill it.
    EXPECT_EQ(markCell(page, kofi, classScoreTitle)->text(), QString());
    // Nobody changed a mark between the typing and the restart, so no entry conflicts with the
    // server.
    EXPECT_FALSE(showsText(page, QStringLiteral("need review")));

    ASSERT_TRUE(clickText(page, QStringLiteral("Save marks")));
    ASSERT_TRUE(eventuallyShows(&window.window, QStringLiteral("Marks saved successfully.")));
    const QMap<QString, QString> stored = hill.storedMarks(period);
    EXPECT_EQ(stored.value(hill.learnerIds.at(0) + QStringLiteral("::") + hill.classScoreId),
              QStringLiteral("27.5"));
    EXPECT_EQ(stored.value(hill.learnerIds.at(0) + QStringLiteral("::") + hill.examId),
              QStringLiteral("61"));
    EXPECT_EQ(stored.value(hill.learnerIds.at(1) + QStringLiteral("::") + hill.examId),
              QStringLiteral("0"));
    // Two new marks and Kofi's 40 overwritten by 0 make three; the 0 counts as a mark and is not
    // taken for an empty cell.
    EXPECT_EQ(stored.size(), 3);
}

} // namespace
} // namespace velmora::test
