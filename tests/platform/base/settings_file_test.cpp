// The one reader of the local backend's settings file, and the application's clock.
#include "platform/base/clock.h"
#include "platform/base/settings_file.h"
#include "tests/support/fixed_clock.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

TEST(SettingsFile, ReadsKeysAndValuesAsTheBackendWritesThem) {
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("settings")).toStdString();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is read.
    std::ofstream(path) << "# written by tools/backend\n"
                           "VELMORA_BACKEND_URL=http://127.0.0.1:54321\n"
                           "\n"
                           "VELMORA_PG_SOCKET_DIR='/tmp/velmora data/run'\r\n"
                           "VELMORA_JWT_SECRET=a=b\n"
                           "=orphan\n"
                           "no equals sign\n";
    // Only lines with a key before an equals sign count; the comment, the blank line and the last
    // two lines are dropped. The split is at the first equals sign, so a=b survives as a value,
    // and the quoted path loses both its quotes and the carriage return.
    const std::map<std::string, std::string> expected{
        {"VELMORA_BACKEND_URL", "http://127.0.0.1:54321"},
        {"VELMORA_PG_SOCKET_DIR", "/tmp/velmora data/run"},
        {"VELMORA_JWT_SECRET", "a=b"}};
    EXPECT_EQ(readSettingsFile(path), expected);
    EXPECT_TRUE(readSettingsFile(path + "-missing").empty());
}

TEST(Clock, ATestCanFixAndMoveTheTimeForEverythingItDrives) {
    const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    {
        FixedClock clock(noon);
        EXPECT_EQ(Clock::now(), noon);
        EXPECT_EQ(Clock::msecsSinceEpoch(), noon.toMSecsSinceEpoch());
        clock.advance(std::chrono::hours(24));
        // In UTC a day is exactly 24 hours, so addDays(1) matches the advance.
        EXPECT_EQ(Clock::secondsSinceEpoch(), noon.addDays(1).toSecsSinceEpoch());
    }
    // Leaving the block ends the fixed time; the few seconds allowed cover the gap between the two
    // readings.
    EXPECT_LT(qAbs(Clock::now().secsTo(QDateTime::currentDateTimeUtc())), 5);
}

} // namespace
} // namespace velmora::test
