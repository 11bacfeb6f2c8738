/*
 * Stands in for a real notifier by keeping notices in a list, with flags that force failures.
 */
#include "platform/notify/desktop_notifier.h"

namespace velmora::notify {

QCoro::Task<void> RecordingDesktopNotifier::initialize() {
    if (failInitialize)
        throw DesktopNotifierError("Desktop notifications are not available.");
    initialized = true;
    co_return;
}

QCoro::Task<void> RecordingDesktopNotifier::show(Notice notice) {
    // Checked before failShow, so a missing initialize() is reported first. Failed notices are not
    // recorded.
    if (!initialized)
        throw DesktopNotifierError("Desktop notifications are not initialized.");
    if (failShow)
        throw DesktopNotifierError("The notice could not be shown.");
    shown.append(std::move(notice));
    co_return;
}

} // namespace velmora::notify
