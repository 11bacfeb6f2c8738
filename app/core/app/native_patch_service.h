#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>
#include <optional>

namespace velmora::updates {
class CodePushUpdater;
}

namespace velmora::app::app {

enum class NativePatchStatus { upToDate, available, restartRequired, unavailable };

// The patch the application module runs now and the one it will run after the next start; none
// is the base release. Both are none when the build has no usable patch updater.
struct NativePatchInfo {
    bool available = false;
    std::optional<int> currentPatchNumber;
    std::optional<int> nextPatchNumber;

    // A downloaded patch waits for the next start.
    bool restartPending() const { return available && currentPatchNumber != nextPatchNumber; }
};

// Patches of the application module through the code-push updater, on the "stable" track.
// Failures and time-outs reach the caller.
class NativePatchService {
public:
    static constexpr std::chrono::seconds readLimit{10};
    static constexpr std::chrono::seconds checkLimit{45};
    static constexpr std::chrono::seconds downloadLimit{180};

    // The build's updater, created on first use.
    NativePatchService();
    explicit NativePatchService(std::unique_ptr<updates::CodePushUpdater> updater);
    ~NativePatchService();

    QCoro::Task<NativePatchInfo> read();
    QCoro::Task<NativePatchStatus> check();
    // Downloads and installs the newer patch, then reads the state again.
    QCoro::Task<NativePatchInfo> download();

private:
    updates::CodePushUpdater& updater();

    std::unique_ptr<updates::CodePushUpdater> m_updater;
};

} // namespace velmora::app::app
