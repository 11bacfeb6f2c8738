#pragma once

#include "app/core/app/device_notification_service.h"
#include "platform/notify/desktop_notifier.h"

#include <QString>

namespace velmora::test {

// The process-wide alert service as one test sets it up: following lookup, showing through
// notifier (taken over) and keeping its opt-ins in preferences. However the test ends, the
// service is ended with it (dispose), so that the next test in the process meets it unstarted,
// as the process's first test does.
class DeviceAlertsInTest {
public:
    DeviceAlertsInTest(app::AccountLookup* lookup, notify::DesktopNotifier* notifier,
                       const QString& preferences)
        : alerts(app::app::DeviceNotificationService::instance()) {
        alerts.setAccountLookup(lookup);
        alerts.setNotifier(notifier);
        alerts.setPreferencesFile(preferences);
    }
    ~DeviceAlertsInTest() {
        alerts.dispose();
        alerts.setNoticeFetch({});
        alerts.setPreferencesFile({});
    }
    DeviceAlertsInTest(const DeviceAlertsInTest&) = delete;
    DeviceAlertsInTest& operator=(const DeviceAlertsInTest&) = delete;

    app::app::DeviceNotificationService& alerts;
};

} // namespace velmora::test
