// The teacher's side of the crash test: signs in, opens a period, types marks, says so on its
// output and waits to be killed. It runs only when the crash test starts it.
#include "platform/storage/file_secure_store.h"
#include "tests/app/features/marks/marks_page_support.h"
#include "tests/support/wait_until.h"

#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

TEST(MarksTypingChild, TypesMarksThenWaitsToBeKilled) {
    const QString storePath = qEnvironmentVariable("MARKS_CHILD_STORE");
    if (storePath.isEmpty())
        GTEST_SKIP() << "started only by the crash test";
    storage::FileSecureStore store(storePath);
    AppWindow window(&store);
    StaffAccount teacher;
    teacher.email = qEnvironmentVariable("MARKS_CHILD_EMAIL");
    teacher.password = qEnvironmentVariable("MARKS_CHILD_PASSWORD");
    window.signInAs(teacher);
    window.open(QStringLiteral("/marks?period=") + qEnvironmentVariable("MARKS_CHILD_PERIOD"));
    const QStringList marks = qEnvironmentVariable("MARKS_CHILD_MARKS").split(QLatin1Char('|'));
    ASSERT_TRUE(waitUntil([&] {
        return markCell(window.page(), marks.at(0).section(QLatin1Char(';'), 0, 0),
                        classScoreTitle);
    }));
    // Each entry: learner, component title, mark.
    for (const QString& mark : marks) {
        const QStringList parts = mark.split(QLatin1Char(';'));
        typeMark(window.page(), parts.at(0), parts.at(1), parts.at(2));
    }
    // The teacher looks away for a moment; nothing saves and nothing closes.
    waitUntil([] { return false; }, std::chrono::milliseconds(700));
    std::printf("typed\n");
    std::fflush(stdout);
    QEventLoop untilKilled;
    untilKilled.exec();
}

} // namespace
} // namespace velmora::test
