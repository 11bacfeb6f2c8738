/*
 * Holds the rules that the secure stores under test share: what read, write, remove and the two
 * key listings answer. The tests take a SecureStoreMaker as their parameter, and the suites
 * instantiated in other test files supply the makers for memory, file and keyring stores. The
 * fixture makes a new store before each test, so a maker must hand out an empty one; leftover keys
 * would break the exact lists compared here.
 */
#include "tests/platform/storage/secure_store_contract.h"

namespace velmora::test {

TEST_P(SecureStoreContract, ReadsWhatWasWrittenAndNothingForUnknownKeys) {
    EXPECT_EQ(store->read(QStringLiteral("missing")), std::nullopt);
    store->write(QStringLiteral("velmora_marks_u1_s1_p1"), QStringLiteral("{\"cells\":{}}"));
    store->write(QStringLiteral("empty"), QString());
    store->write(QStringLiteral("letters"), QStringLiteral("ɛ ɔ ŋ \"quoted\"\nnext line"));
    EXPECT_EQ(store->read(QStringLiteral("velmora_marks_u1_s1_p1")),
              QStringLiteral("{\"cells\":{}}"));
    // QString() equals an empty string but not std::nullopt, so a key with an empty value must
    // stay apart from an unknown key.
    EXPECT_EQ(store->read(QStringLiteral("empty")), QString());
    EXPECT_EQ(store->read(QStringLiteral("letters")),
              QStringLiteral("ɛ ɔ ŋ \"quoted\"\nnext line"));
}

TEST_P(SecureStoreContract, TheNewestWriteReplacesTheValue) {
    store->write(QStringLiteral("draft"), QStringLiteral("first"));
    store->write(QStringLiteral("draft"), QStringLiteral("second"));
    EXPECT_EQ(store->read(QStringLiteral("draft")), QStringLiteral("second"));
    EXPECT_EQ(store->keys(), QStringList{QStringLiteral("draft")});
}

TEST_P(SecureStoreContract, RemoveForgetsTheKeyAndIgnoresUnknownKeys) {
    store->write(QStringLiteral("a"), QStringLiteral("1"));
    store->write(QStringLiteral("b"), QStringLiteral("2"));
    store->remove(QStringLiteral("a"));
    store->remove(QStringLiteral("never-written"));
    EXPECT_EQ(store->read(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(store->keys(), QStringList{QStringLiteral("b")});
}

// Sign-out finds a user's mark drafts by prefix; other users' drafts must not match.
TEST_P(SecureStoreContract, ListsKeysByPrefix) {
    const QStringList keys = {
        QStringLiteral("velmora_marks_u1_s1_p1"), QStringLiteral("velmora_marks_u1_s2_p9"),
        QStringLiteral("velmora_marks_u10_s1_p1"), QStringLiteral("velmora_marks_u2_s1_p1"),
        QStringLiteral("velmora_session")};
    for (const QString& key : keys)
        store->write(key, QStringLiteral("x"));

    QStringList all = store->keys();
    // The order of keys() is not part of the contract, so both sides are sorted.
    all.sort();
    QStringList expectedAll = keys;
    expectedAll.sort();
    EXPECT_EQ(all, expectedAll);

    // The closing underscore matters: "velmora_marks_u1" alone would match u10's draft as well.
    QStringList ofUser1 = store->keysWithPrefix(QStringLiteral("velmora_marks_u1_"));
    ofUser1.sort();
    EXPECT_EQ(ofUser1, (QStringList{QStringLiteral("velmora_marks_u1_s1_p1"),
                                    QStringLiteral("velmora_marks_u1_s2_p9")}));
    EXPECT_TRUE(store->keysWithPrefix(QStringLiteral("velmora_marks_u3_")).isEmpty());
}

} // namespace velmora::test
