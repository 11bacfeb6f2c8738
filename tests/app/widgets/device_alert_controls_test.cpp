// The device alert controls: the service's status line, a failure shown in its own words (the
// desktop's and the service's), and "Turn off" storing the opt-out of the signed-in user.
#include "app/core/app/device_notification_service.h"
#include "app/widgets/device_alert_controls.h"
#include "app/widgets/snack_bar.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/storage/preferences.h"
#include "tests/support/device_alerts_in_test.h"
#include "tests/support/fake_account_lookup.h"
#include "tests/support/run_task.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::app::DeviceNotificationService;

TEST(DeviceAlertControls, ShowTheStatusAndTheServicesOwnSentences) {
    QTemporaryDir folder;
    const QString preferences = folder.filePath(QStringLiteral("alerts.ini"));
    FakeAccountLookup lookup;
    auto* notifier = new notify::RecordingDesktopNotifier;
    notifier->failInitialize = true;
    const DeviceAlertsInTest inTest(&lookup, notifier, preferences);
    DeviceNotificationService& alerts = inTest.alerts;
    alerts.setNoticeFetch(
        [](std::optional<QString>) -> QCoro::Task<QJsonArray> { co_return QJsonArray(); });

    QWidget window;
    window.resize(600, 400);
    auto* controls = new app::DeviceAlertControls(&window);
    controls->resize(600, 200);
    window.show();
    // Whether pressing "Enable device alerts" tells the failure in these words.
    const auto enablingSays = [&](const QString& sentence) {
        return clickText(&window, QStringLiteral("Enable device alerts")) && waitUntil([&] {
                   const app::SnackBar* shown = app::SnackBar::current(&window);
                   return shown && shown->message() == sentence;
               });
    };

    // The desktop cannot show notifications: its own words, not the shared wording.
    EXPECT_TRUE(enablingSays(QStringLiteral("Desktop notifications are not available.")));
    notifier->failInitialize = false;
    runTask(alerts.initialize());
    runTask(alerts.sessionChecksDone());
    EXPECT_TRUE(showsText(&window, QStringLiteral("Sign in to enable device alerts.")));

    // Signed out: the refusal in a snack bar, the status line unchanged.
    EXPECT_TRUE(enablingSays(QStringLiteral("Sign in before enabling device alerts.")));
    EXPECT_TRUE(showsText(&window, QStringLiteral("Sign in to enable device alerts.")));

    lookup.userId = QStringLiteral("teacher-1");
    ASSERT_TRUE(clickText(&window, QStringLiteral("Enable device alerts")));
    EXPECT_TRUE(waitUntil([&] {
        return showsText(
            &window,
            QStringLiteral("Windows alerts are enabled while Velmora is running or minimized."));
    }));
    ASSERT_TRUE(clickText(&window, QStringLiteral("Turn off")));
    EXPECT_TRUE(
        waitUntil([&] { return showsText(&window, QStringLiteral("Device alerts are off.")); }));
    EXPECT_EQ(storage::Preferences(preferences).getBool(QStringLiteral("velmora_alerts_teacher-1")),
              false);
}

} // namespace
} // namespace velmora::test
