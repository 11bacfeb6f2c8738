/*
 * Checks how drafts of marks are keyed in the secure store and how one user's drafts are cleared
 * without touching other entries.
 */
#include "app/core/assessment/marks_draft_service.h"
#include "platform/base/errors.h"
#include "platform/storage/secure_store.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace velmora;
using app::assessment::MarksDraftService;

TEST(MarksDraftService, KeyJoinsUserSchoolAndPeriod) {
    EXPECT_EQ(
        MarksDraftService::key(QStringLiteral("u1"), QStringLiteral("s1"), QStringLiteral("p1")),
        QStringLiteral("velmora_marks_u1_s1_p1"));
}

TEST(MarksDraftService, ClearUserRemovesOnlyThatUsersDrafts) {
    storage::MemorySecureStore store;
    const QStringList mine{MarksDraftService::key("u1", "s1", "p1"),
                           MarksDraftService::key("u1", "s2", "p9")};
    // The key of u10 begins with the same characters as that of u1, so the match must include the
    // separator after the user id. The last two entries lack the drafts' prefix and must stay too.
    const QStringList kept{MarksDraftService::key("u10", "s1", "p1"),
                           MarksDraftService::key("u2", "s1", "p1"),
                           QStringLiteral("velmora.auth.session"), QStringLiteral("u1_s1_p1")};
    for (const QString& key : mine + kept)
        store.write(key, QStringLiteral("{}"));
    MarksDraftService drafts(&store);
    test::runTask(drafts.clearUser(QStringLiteral("u1")));
    // Both lists are sorted because the order of the store's keys does not matter here.
    QStringList left = store.keys();
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(MarksDraftService, NeedsAStore) {
    EXPECT_THROW(MarksDraftService(nullptr), velmora::PlainError);
}
