/*
 * Wraps the code-push updater so that each wait on it has its own time limit and message. read,
 * check and download get the updater through updater(), which creates it when none was injected.
 * read and check first ask whether it is available and answer with an empty info or the
 * unavailable status if not. download ends by calling read, so its answer is the state after the
 * installation.
 */
#include "app/core/app/native_patch_service.h"

#include "app/core/common/deadline.h"
#include "platform/updates/code_push_updater.h"

namespace velmora::app::app {

namespace {
const QString track = QStringLiteral("stable");
const QString readTimedOut = QStringLiteral("Reading the installed patch timed out.");
const QString checkTimedOut = QStringLiteral("Checking for a patch timed out.");
const QString downloadTimedOut = QStringLiteral("Downloading the patch timed out.");
} // namespace

NativePatchService::NativePatchService() = default;

NativePatchService::NativePatchService(std::unique_ptr<updates::CodePushUpdater> updater)
    : m_updater(std::move(updater)) {}

NativePatchService::~NativePatchService() = default;

updates::CodePushUpdater& NativePatchService::updater() {
    // Once created, the same updater serves later calls; the returned reference is valid only
    // while the service lives.
    if (!m_updater)
        m_updater.reset(updates::createCodePushUpdater());
    return *m_updater;
}

QCoro::Task<NativePatchInfo> NativePatchService::read() {
    updates::CodePushUpdater& patches = updater();
    if (!patches.isAvailable())
        co_return NativePatchInfo{};
    NativePatchInfo info{true, std::nullopt, std::nullopt};
    QCoro::Task<std::optional<int>> current = patches.currentPatchNumber();
    // The two numbers are read one after the other, each with its own 10 seconds, so read may wait
    // up to 20 seconds in all.
    info.currentPatchNumber = co_await withDeadline(std::move(current), readLimit, readTimedOut);
    QCoro::Task<std::optional<int>> next = patches.nextPatchNumber();
    info.nextPatchNumber = co_await withDeadline(std::move(next), readLimit, readTimedOut);
    co_return info;
}

QCoro::Task<NativePatchStatus> NativePatchService::check() {
    updates::CodePushUpdater& patches = updater();
    if (!patches.isAvailable())
        co_return NativePatchStatus::unavailable;
    QCoro::Task<updates::PatchCheckResult> asked = patches.checkForUpdate(track);
    const updates::PatchCheckResult answer =
        co_await withDeadline(std::move(asked), checkLimit, checkTimedOut);
    switch (answer) {
    case updates::PatchCheckResult::upToDate:
        co_return NativePatchStatus::upToDate;
    case updates::PatchCheckResult::available:
        co_return NativePatchStatus::available;
    case updates::PatchCheckResult::restartRequired:
        co_return NativePatchStatus::restartRequired;
    case updates::PatchCheckResult::unavailable:
        // This case leaves the switch for the co_return below, which also answers for a value
        // outside the enumerators.
        break;
    }
    co_return NativePatchStatus::unavailable;
}

QCoro::Task<NativePatchInfo> NativePatchService::download() {
    QCoro::Task<void> installing = updater().update(track);
    co_await withDeadline(std::move(installing), downloadLimit, downloadTimedOut);
    // Reached only when the update finished in time; a failure or time-out above skips this read.
    co_return co_await read();
}

} // namespace velmora::app::app
