/*
 * Runs the desktop entry installer in a throwaway home folder, then checks the entry it wrote and
 * asks gio which program handles the scheme. Both processes get the same environment, so gio looks
 * where the script has just written and the user's own settings stay out of it.
 */
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// A file that cannot be opened reads as empty, so a missing entry shows up as a failed check on
// its text.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// tools/run installs this entry so that a deep link opened from an e-mail starts (or reaches)
// Velmora; Exec names the launcher in the user's data folder, which starts the executable.
TEST(DesktopEntry, RegistersTheDeepLinkSchemeForTheUser) {
    QTemporaryDir home;
    // The accented letter makes the script cope with a path outside ASCII.
    const QString folder = home.filePath(QStringLiteral("builds/écoles-1.0"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString executable = QDir(folder).filePath(QStringLiteral("Velmora"));
    // The copy keeps the permissions of /bin/true, so the script is given a real executable file.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), executable));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // Values inherited from the system environment would take precedence over the folders derived
    // from HOME, so both are replaced as well.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QProcess install;
    install.setProcessEnvironment(environment);
    install.start(sourcePath(QStringLiteral("tools/install-desktop-entry")), {executable});
    ASSERT_TRUE(install.waitForFinished(30000));
    EXPECT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString entry =
        readAll(home.filePath(QStringLiteral("data/applications/velmora.desktop")));
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=x-scheme-handler/io.supabase.velmora;\n")));
    const QString launcher = home.filePath(QStringLiteral("data/velmora/open-velmora"));
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=") + launcher + QStringLiteral(" %u\n")))
        << entry.toStdString();

    QProcess query;
    query.setProcessEnvironment(environment);
    query.start(QStringLiteral("gio"),
                {QStringLiteral("mime"), QStringLiteral("x-scheme-handler/io.supabase.velmora")});
    ASSERT_TRUE(query.waitForFinished(30000));
    EXPECT_TRUE(query.readAllStandardOutput().contains("velmora.desktop"));
}

} // namespace
} // namespace velmora::test
