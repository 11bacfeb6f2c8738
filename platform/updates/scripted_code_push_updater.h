#pragma once

#include "platform/updates/code_push_updater.h"

#include <QStringList>

namespace velmora::updates {

// Answers what a test sets; a set error is thrown by the matching call. A download moves
// nextPatch to downloadedPatch. Records the tracks asked for.
class ScriptedCodePushUpdater : public CodePushUpdater {
    Q_OBJECT
public:
    using CodePushUpdater::CodePushUpdater;
    bool isAvailable() const override { return available; }
    QCoro::Task<std::optional<int>> currentPatchNumber() override;
    QCoro::Task<std::optional<int>> nextPatchNumber() override;
    QCoro::Task<PatchCheckResult> checkForUpdate(QString track) override;
    QCoro::Task<void> update(QString track) override;

    bool available = true;
    std::optional<int> currentPatch;
    std::optional<int> nextPatch;
    std::optional<int> downloadedPatch;
    PatchCheckResult checkResult = PatchCheckResult::upToDate;
    std::optional<QString> readError;
    std::optional<QString> checkError;
    std::optional<QString> updateError;
    QStringList tracks;
};

} // namespace velmora::updates
