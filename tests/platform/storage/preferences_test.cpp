/*
 * Checks that typed preferences survive a trip through an INI file and that a getter usually
 * answers nothing for a value of another type. A test sets values through one Preferences object,
 * then reads them back through the same object or another one over the same path in a temporary
 * folder. Absence is std::nullopt, so expecting false or an empty list also proves that the key
 * was found.
 */
#include "platform/storage/preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using storage::Preferences;
using storage::PreferencesError;

class PreferencesTest : public ::testing::Test {
protected:
    QTemporaryDir configHome;
    QString path() const { return configHome.filePath(QStringLiteral("velmora/preferences.ini")); }
};

TEST_F(PreferencesTest, EachTypeComesBackAfterTheFileIsReadAgain) {
    {
        // The inner scope destroys the writer before the file is read again, so values it might
        // still hold back must be saved by then.
        Preferences preferences(path());
        preferences.setBool(QStringLiteral("velmora_alerts_u1"), true);
        preferences.setBool(QStringLiteral("velmora_alerts_u2"), false);
        // This is 2^53 + 1, which a double cannot hold: passed through one it would come back as
        // 9007199254740992.
        preferences.setInt(QStringLiteral("count"), 9007199254740993LL);
        preferences.setInt(QStringLiteral("velmora.update.windows.2.0.1+7"), 1767225600000LL);
        preferences.setDouble(QStringLiteral("ratio"), 0.1);
        preferences.setString(QStringLiteral("velmora_alert_cursor_u1"),
                              QStringLiteral("2026-01-05T08:00:00Z"));
        // A leading @, commas, semicolons and quotes can be taken for INI syntax, and ɛ is outside
        // Latin-1, so this text fails if escaping or encoding is lost.
        preferences.setString(QStringLiteral("text"), QStringLiteral("@a, b; ɛ=\"c\""));
        // Joined with bare commas, "n,2" would come back as two entries; the empty last entry must
        // not be dropped either.
        preferences.setStringList(QStringLiteral("seen"),
                                  {QStringLiteral("n3"), QStringLiteral("n,2"), QString()});
        preferences.setStringList(QStringLiteral("one"), {QStringLiteral("only")});
        preferences.setStringList(QStringLiteral("none"), {});
    }
    const Preferences reread(path());
    EXPECT_EQ(reread.getBool(QStringLiteral("velmora_alerts_u1")), true);
    EXPECT_EQ(reread.getBool(QStringLiteral("velmora_alerts_u2")), false);
    EXPECT_EQ(reread.getInt(QStringLiteral("count")), 9007199254740993LL);
    EXPECT_EQ(reread.getInt(QStringLiteral("velmora.update.windows.2.0.1+7")), 1767225600000LL);
    EXPECT_EQ(reread.getDouble(QStringLiteral("ratio")), 0.1);
    EXPECT_EQ(reread.getString(QStringLiteral("velmora_alert_cursor_u1")),
              QStringLiteral("2026-01-05T08:00:00Z"));
    EXPECT_EQ(reread.getString(QStringLiteral("text")), QStringLiteral("@a, b; ɛ=\"c\""));
    EXPECT_EQ(reread.getStringList(QStringLiteral("seen")),
              (QStringList{QStringLiteral("n3"), QStringLiteral("n,2"), QString()}));
    EXPECT_EQ(reread.getStringList(QStringLiteral("one")), QStringList{QStringLiteral("only")});
    EXPECT_EQ(reread.getStringList(QStringLiteral("none")), QStringList{});
}

TEST_F(PreferencesTest, AnswersNothingForAbsentKeysAndOtherTypes) {
    Preferences preferences(path());
    preferences.setString(QStringLiteral("word"), QStringLiteral("yes"));
    preferences.setStringList(QStringLiteral("list"), {QStringLiteral("true")});
    preferences.setBool(QStringLiteral("flag"), true);

    EXPECT_EQ(preferences.getBool(QStringLiteral("absent")), std::nullopt);
    EXPECT_EQ(preferences.getString(QStringLiteral("absent")), std::nullopt);
    EXPECT_EQ(preferences.getStringList(QStringLiteral("absent")), std::nullopt);
    EXPECT_EQ(preferences.getBool(QStringLiteral("word")), std::nullopt);
    EXPECT_EQ(preferences.getInt(QStringLiteral("word")), std::nullopt);
    EXPECT_EQ(preferences.getDouble(QStringLiteral("word")), std::nullopt);
    EXPECT_EQ(preferences.getStringList(QStringLiteral("word")), std::nullopt);
    // The list's only entry reads "true", yet a list is not unwrapped to answer for a bool or a
    // string.
    EXPECT_EQ(preferences.getBool(QStringLiteral("list")), std::nullopt);
    EXPECT_EQ(preferences.getString(QStringLiteral("list")), std::nullopt);
    // The one crossing allowed here: a bool can be read as its text.
    EXPECT_EQ(preferences.getString(QStringLiteral("flag")), QStringLiteral("true"));
}

TEST_F(PreferencesTest, ASetReplacesAValueOfAnotherTypeAndRemoveForgetsIt) {
    Preferences preferences(path());
    preferences.setStringList(QStringLiteral("key"), {QStringLiteral("a"), QStringLiteral("b")});
    preferences.setBool(QStringLiteral("key"), true);
    EXPECT_EQ(preferences.getStringList(QStringLiteral("key")), std::nullopt);
    EXPECT_EQ(preferences.getBool(QStringLiteral("key")), true);

    preferences.setStringList(QStringLiteral("key"), {QStringLiteral("c")});
    EXPECT_EQ(preferences.getBool(QStringLiteral("key")), std::nullopt);
    EXPECT_TRUE(preferences.contains(QStringLiteral("key")));

    preferences.remove(QStringLiteral("key"));
    EXPECT_FALSE(preferences.contains(QStringLiteral("key")));
    EXPECT_FALSE(Preferences(path()).contains(QStringLiteral("key")));
}

TEST_F(PreferencesTest, InstancesOverOneFileShareTheirValues) {
    Preferences first(path());
    Preferences second(path());
    // The second object exists before this write, so values loaded once at construction would miss
    // it.
    first.setBool(QStringLiteral("velmora_alerts_u1"), true);
    EXPECT_EQ(second.getBool(QStringLiteral("velmora_alerts_u1")), true);
}

TEST_F(PreferencesTest, DefaultsToTheUsersConfigFolder) {
    // qgetenv gives an empty array both for an unset and for an empty variable, so the flag
    // decides whether to restore or unset it.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    EXPECT_EQ(Preferences::defaultFilePath(), path());
    {
        Preferences preferences;
        preferences.setBool(QStringLiteral("velmora_alerts_u1"), true);
    }
    EXPECT_TRUE(QFile::exists(path()));
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(PreferencesTest, ReportsAFileThatCannotBeWritten) {
    QFile blocker(configHome.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where the folder should be, so the folder cannot be made, whatever
    // rights the user has. The constructor is outside EXPECT_THROW: the error has to come from the
    // set.
    Preferences preferences(configHome.filePath(QStringLiteral("not-a-folder/preferences.ini")));
    EXPECT_THROW(preferences.setBool(QStringLiteral("velmora_alerts_u1"), true), PreferencesError);
}

} // namespace
} // namespace velmora::test
