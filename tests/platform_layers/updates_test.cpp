#include "platform/updates/code_push_updater.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using namespace updates;

// There is no code-push service for a native module: every answer is the unavailable one.
TEST(CodePushUpdater, ThisBuildsUpdaterIsUnavailableAndNeverDownloads) {
    std::unique_ptr<CodePushUpdater> updater(createCodePushUpdater());
    EXPECT_FALSE(updater->isAvailable());
    EXPECT_EQ(runTask(updater->currentPatchNumber()), std::nullopt);
    EXPECT_EQ(runTask(updater->nextPatchNumber()), std::nullopt);
    EXPECT_EQ(runTask(updater->checkForUpdate(QStringLiteral("stable"))),
              PatchCheckResult::unavailable);
    EXPECT_THROW(runTask(updater->update(QStringLiteral("stable"))), CodePushError);
}

} // namespace
} // namespace velmora::test
