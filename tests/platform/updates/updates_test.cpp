/*
 * Checks two implementations of one asynchronous updater interface. The one from
 * createCodePushUpdater() reports itself unavailable and throws from update(), while the scripted
 * one answers from fields that the test fills in beforehand. runTask turns a returned task into
 * its value or its exception.
 */
#include "platform/updates/code_push_updater.h"
#include "platform/updates/scripted_code_push_updater.h"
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

TEST(ScriptedCodePushUpdater, ADownloadMakesTheDownloadedPatchTheNextOne) {
    ScriptedCodePushUpdater updater;
    updater.currentPatch = 2;
    updater.nextPatch = 2;
    updater.downloadedPatch = 3;
    updater.checkResult = PatchCheckResult::available;
    EXPECT_EQ(runTask(updater.checkForUpdate(QStringLiteral("stable"))),
              PatchCheckResult::available);
    runTask(updater.update(QStringLiteral("stable")));
    EXPECT_EQ(runTask(updater.currentPatchNumber()), 2);
    EXPECT_EQ(runTask(updater.nextPatchNumber()), 3);
    // The check and the download both note the track they were asked for, so one call of each
    // leaves two entries.
    EXPECT_EQ(updater.tracks, (QStringList{QStringLiteral("stable"), QStringLiteral("stable")}));

    // The errors are set one after the other, so the failing update() is down to updateError and
    // the failing read to readError.
    updater.updateError = QStringLiteral("Patch download failed");
    EXPECT_THROW(runTask(updater.update(QStringLiteral("stable"))), CodePushError);
    updater.readError = QStringLiteral("Updater not ready");
    EXPECT_THROW(runTask(updater.currentPatchNumber()), CodePushError);
}

} // namespace
} // namespace velmora::test
