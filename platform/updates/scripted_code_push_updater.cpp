/*
 * Plays back the fields a test has set, without suspending. Errors surface when the task is
 * awaited and stay set, so calls keep failing until the test clears them.
 */
#include "platform/updates/scripted_code_push_updater.h"

namespace velmora::updates {

QCoro::Task<std::optional<int>> ScriptedCodePushUpdater::currentPatchNumber() {
    if (readError)
        throw CodePushError(readError->toStdString());
    co_return currentPatch;
}

QCoro::Task<std::optional<int>> ScriptedCodePushUpdater::nextPatchNumber() {
    if (readError)
        throw CodePushError(readError->toStdString());
    co_return nextPatch;
}

QCoro::Task<PatchCheckResult> ScriptedCodePushUpdater::checkForUpdate(QString track) {
    // Recorded before the error check, so failed calls leave their track too.
    tracks.append(track);
    if (checkError)
        throw CodePushError(checkError->toStdString());
    co_return checkResult;
}

QCoro::Task<void> ScriptedCodePushUpdater::update(QString track) {
    tracks.append(track);
    if (updateError)
        throw CodePushError(updateError->toStdString());
    // Only nextPatch moves; currentPatch stays, as a patch waiting for a restart would leave it.
    // With no downloadedPatch, nextPatch keeps its value.
    if (downloadedPatch)
        nextPatch = downloadedPatch;
    co_return;
}

} // namespace velmora::updates
