// Runs on a private session bus beside an unlocked throwaway keyring (see with_keyring).
#include "platform/storage/libsecret_secure_store.h"
#include "platform/storage/secure_store_factory.h"
#include "tests/platform/storage/secure_store_contract.h"

#include <QUuid>

namespace velmora::test {
namespace {

using storage::LibsecretSecureStore;

// The random part keeps a store apart from other tests and earlier runs, because values stay in
// the keyring after the store object is gone.
QString freshStoreName() {
    return QStringLiteral("velmora-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// The contract tests expect an empty store, so the lambda takes a new name on each call rather
// than one name for the suite.
INSTANTIATE_TEST_SUITE_P(
    Keyring, SecureStoreContract,
    ::testing::Values(SecureStoreMaker{
        "Libsecret", [] { return std::make_unique<LibsecretSecureStore>(freshStoreName()); }}),
    secureStoreMakerName);

TEST(LibsecretSecureStore, StoresOfDifferentNamesNeverSeeEachOthersKeys) {
    LibsecretSecureStore first(freshStoreName());
    LibsecretSecureStore second(freshStoreName());
    first.write(QStringLiteral("velmora_session"), QStringLiteral("one"));
    second.write(QStringLiteral("velmora_session"), QStringLiteral("two"));
    // Both stores hold the same key: a lookup that left out the store name would lose "one" to the
    // second write or to this removal.
    second.remove(QStringLiteral("velmora_session"));
    EXPECT_EQ(first.read(QStringLiteral("velmora_session")), QStringLiteral("one"));
    EXPECT_TRUE(second.keys().isEmpty());
}

TEST(LibsecretSecureStore, ValuesOutliveTheStoreObject) {
    const QString name = freshStoreName();
    // This temporary dies at the end of the statement, so the read below has to find the value
    // through a second object.
    LibsecretSecureStore(name).write(QStringLiteral("velmora_session"), QStringLiteral("kept"));
    EXPECT_EQ(LibsecretSecureStore(name).read(QStringLiteral("velmora_session")),
              QStringLiteral("kept"));
}

TEST(SecureStoreFactory, ChoosesTheKeyringWhenOneIsRunning) {
    ASSERT_TRUE(LibsecretSecureStore::serviceRunning());
    std::unique_ptr<storage::SecureStore> store(storage::createSecureStore());
    EXPECT_NE(qobject_cast<LibsecretSecureStore*>(store.get()), nullptr);
}

} // namespace
} // namespace velmora::test
