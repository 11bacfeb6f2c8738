/*
 * Supplies an updater that has no patches to offer: reads give nothing, checks give unavailable,
 * and a download fails.
 */
#include "platform/updates/code_push_updater.h"

namespace velmora::updates {

QCoro::Task<std::optional<int>> UnavailableCodePushUpdater::currentPatchNumber() {
    co_return std::nullopt;
}

QCoro::Task<std::optional<int>> UnavailableCodePushUpdater::nextPatchNumber() {
    co_return std::nullopt;
}

QCoro::Task<PatchCheckResult> UnavailableCodePushUpdater::checkForUpdate(QString) {
    co_return PatchCheckResult::unavailable;
}

QCoro::Task<void> UnavailableCodePushUpdater::update(QString) {
    throw CodePushError("Patch updates are unavailable in this build.");
    // Never reached, but it makes this function a coroutine, so the error is held in the task and
    // thrown where the caller awaits it.
    co_return;
}

CodePushUpdater* createCodePushUpdater(QObject* parent) {
    return new UnavailableCodePushUpdater(parent);
}

} // namespace velmora::updates
