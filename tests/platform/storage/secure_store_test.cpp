/*
 * Runs the shared contract on the memory and file stores, then tests the file store's own
 * concerns: permissions, sharing and failures. The file tests work in temporary folders and look
 * at the disk directly, reading mode bits through modeOf or planting file content before a store
 * opens it. Together they hold the store to keeping its file at mode 0600, to noticing what
 * another instance has changed, and to throwing SecureStoreError rather than overwriting content
 * it cannot parse.
 */
#include "platform/storage/file_secure_store.h"
#include "tests/platform/storage/secure_store_contract.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace velmora::test {
namespace {

using storage::FileSecureStore;
using storage::SecureStoreError;

// The mask drops the file type bits, so a regular file's 0100600 becomes 0600. If stat fails, the
// expectation reports the path and the zeroed struct gives 0.
mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

INSTANTIATE_TEST_SUITE_P(
    Stores, SecureStoreContract,
    ::testing::Values(
        SecureStoreMaker{"Memory", [] { return std::make_unique<storage::MemorySecureStore>(); }},
        SecureStoreMaker{"File",
                         [] {
                             // The counter gives each store its own folder, contract1, contract2
                             // and so on, so no test finds keys another one left.
                             static int count = 0;
                             const QString path = scratch().filePath(
                                 QStringLiteral("contract%1/store.json").arg(++count));
                             return std::make_unique<FileSecureStore>(path);
                         }}),
    secureStoreMakerName);

TEST(FileSecureStore, KeepsValuesOwnerOnlyInAnOwnerOnlyFolder) {
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("velmora/secure_store.json"));
    FileSecureStore store(path);
    store.write(QStringLiteral("velmora_session"), QStringLiteral("refresh-token"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(home.filePath(QStringLiteral("velmora"))), 0700u);

    // Every later write replaces the file; the new file is owner-only too.
    store.write(QStringLiteral("velmora_session"), QStringLiteral("next-token"));
    EXPECT_EQ(modeOf(path), 0600u);
}

// The folder may be shared with other data (the local backend lives beside it).
TEST(FileSecureStore, LeavesAnExistingFolderAsItIs) {
    QTemporaryDir home;
    // The temporary folder starts out owner-only; widening it first lets the test notice a store
    // that tightens a folder it did not make.
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    FileSecureStore store(home.filePath(QStringLiteral("store.json")));
    store.write(QStringLiteral("velmora_session"), QStringLiteral("token"));
    EXPECT_EQ(modeOf(home.path()), 0755u);
    EXPECT_EQ(modeOf(home.filePath(QStringLiteral("store.json"))), 0600u);
}

TEST(FileSecureStore, TightensAFileFoundWithLooserPermissions) {
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("store.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"velmora_session":"token"})");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    FileSecureStore store(path);
    EXPECT_EQ(store.read(QStringLiteral("velmora_session")), QStringLiteral("token"));
    // There was no write in between: opening or reading must be enough to tighten the file.
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(FileSecureStore, InstancesOverOneFileSeeEachOthersChanges) {
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("store.json"));
    FileSecureStore page(path);
    FileSecureStore signOut(path);
    page.write(QStringLiteral("velmora_marks_u1_s1_p1"), QStringLiteral("draft"));
    EXPECT_EQ(signOut.keysWithPrefix(QStringLiteral("velmora_marks_u1_")),
              QStringList{QStringLiteral("velmora_marks_u1_s1_p1")});
    signOut.remove(QStringLiteral("velmora_marks_u1_s1_p1"));
    EXPECT_EQ(page.read(QStringLiteral("velmora_marks_u1_s1_p1")), std::nullopt);
}

// A damaged file may hold the only copy of a draft: it is reported and left as it is.
TEST(FileSecureStore, ReportsADamagedFileAndLeavesItUntouched) {
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("store.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The JSON breaks off inside a key, as after an interrupted write.
        file.write("{\"velmora_marks_u1");
    }
    FileSecureStore store(path);
    EXPECT_THROW(store.keys(), SecureStoreError);
    // A write must fail too, since saving only the new key would replace the damaged text.
    EXPECT_THROW(store.write(QStringLiteral("a"), QStringLiteral("b")), SecureStoreError);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{\"velmora_marks_u1"));
}

TEST(FileSecureStore, FailsWhenTheFolderCannotBeMade) {
    QTemporaryDir home;
    QFile blocker(home.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file blocks the folder's path, and the error is expected from the write, not from
    // the constructor.
    FileSecureStore store(home.filePath(QStringLiteral("not-a-folder/store.json")));
    EXPECT_THROW(store.write(QStringLiteral("a"), QStringLiteral("b")), SecureStoreError);
}

} // namespace
} // namespace velmora::test
