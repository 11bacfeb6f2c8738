/*
 * Checks that push settings last beyond the object that changed them, by writing with one
 * PushMessaging and reading with a second on the same file.
 */
#include "platform/notify/push_messaging.h"
#include "platform/storage/preferences.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using notify::PushMessaging;
using storage::Preferences;

TEST(PushMessaging, RecordsTokenDeletionAndTheAutoInitSwitchInPreferences) {
    QTemporaryDir config;
    const QString path = config.filePath(QStringLiteral("preferences.ini"));
    {
        // The block ends this object first, so the values below come from the file.
        PushMessaging push(std::make_unique<Preferences>(path));
        // Without a file, auto-init is on.
        EXPECT_TRUE(push.isAutoInitEnabled());
        EXPECT_FALSE(push.tokenDeleted());
        push.deleteToken();
        push.setAutoInitEnabled(false);
    }
    PushMessaging again(std::make_unique<Preferences>(path));
    EXPECT_TRUE(again.tokenDeleted());
    EXPECT_FALSE(again.isAutoInitEnabled());
}

} // namespace
} // namespace velmora::test
