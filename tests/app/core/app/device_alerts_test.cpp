// The device-alert poll with a stand-in feed and notifier: what each poll shows and stores across
// the first poll, new notices, a failed poll, a quit in the middle of a poll, a change of user
// during the call, a notification that cannot be shown, and a sign-out that keeps the opt-in.
#include "app/core/app/device_notification_service.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/storage/preferences.h"
#include "tests/support/device_alerts_in_test.h"
#include "tests/support/fake_account_lookup.h"
#include "tests/support/run_task.h"
#include "tests/support/wait_until.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace velmora::test {
namespace {

using app::app::DeviceNotificationService;

// Records the notices it shows and runs beforeShow as each one is about to be shown.
class WatchedNotifier : public notify::RecordingDesktopNotifier {
public:
    // The hook runs before the base class records the notice, so inside it notifier->shown holds
    // the earlier notices alone. When the third notice comes up, the hook sees a size of 2.
    QCoro::Task<void> show(notify::Notice shown) override {
        if (beforeShow)
            beforeShow();
        co_await RecordingDesktopNotifier::show(std::move(shown));
    }

    // Empty means no hook. A test whose hook captures its locals by reference clears it before
    // polling on, as the quit test does.
    std::function<void()> beforeShow;
};

// Builds one row of the feed with the three keys the service is tested on. The time stays text
// with its offset, since the cursor is later compared with exactly this spelling.
QJsonObject notice(const QString& id, const QString& at,
                   const QString& type = QStringLiteral("school-update")) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("type"), type},
            {QStringLiteral("available_at"), at}};
}

class DeviceAlertsTest : public ::testing::Test {
protected:
    // The user, the notifier and the notice fetch are in place before initialize runs, so nothing
    // the service starts there can miss them. A test body begins only after sessionChecksDone has
    // completed.
    void SetUp() override {
        lookup.userId = QStringLiteral("teacher-1");
        notifier = new WatchedNotifier;
        inTest.emplace(&lookup, notifier, folder.filePath(QStringLiteral("alerts.ini")));
        // The cursor is noted before anything can go wrong, so a failed call also leaves an entry
        // in requests. The reply is the whole feed whatever the cursor says; a test that wants
        // older rows left out has to set the feed accordingly.
        alerts.setNoticeFetch([this](std::optional<QString> after) -> QCoro::Task<QJsonArray> {
            requests.append(after);
            // This point lies between the request and its reply, which is where a test changes the
            // user.
            if (duringCall)
                duringCall();
            // Thrown inside the coroutine, the error reaches the service where it awaits the
            // fetch, as a failed network call would.
            if (failFetch)
                throw NetworkError(QStringLiteral("Connection refused"));
            co_return feed;
        });
        runTask(alerts.initialize());
        runTask(alerts.sessionChecksDone());
    }
    // Ended here rather than by the destructor: feed, duringCall and requests are declared after
    // inTest and would be destroyed before it, while the fetch lambda still reads them through
    // this.
    void TearDown() override { inTest.reset(); }

    QString status() const { return alerts.status().value().toString(); }
    // Title and payload are joined, so one comparison covers both and their order, as in "Velmora
    // school update/school-update".
    QStringList shownTitles() const {
        QStringList titles;
        for (const notify::Notice& shown : notifier->shown)
            titles << shown.title + QLatin1Char('/') + shown.payload;
        return titles;
    }
    // The key is a prefix ending in an underscore, and teacher-1 is added whoever is signed in.
    // After a change of user this still reads what the first user has stored.
    std::optional<QString> stored(const char* key) const {
        return storage::Preferences(folder.filePath(QStringLiteral("alerts.ini")))
            .getString(QString::fromLatin1(key) + QStringLiteral("teacher-1"));
    }
    // A list that was never stored and an empty one look the same here.
    QStringList storedSeen() const {
        return storage::Preferences(folder.filePath(QStringLiteral("alerts.ini")))
            .getStringList(QStringLiteral("velmora_alert_seen_teacher-1"))
            .value_or(QStringList());
    }

    QTemporaryDir folder;
    FakeAccountLookup lookup;
    WatchedNotifier* notifier = nullptr;
    std::optional<DeviceAlertsInTest> inTest;
    // One instance serves the whole process, so the tests share it and SetUp has to start it
    // afresh for each of them.
    DeviceNotificationService& alerts = DeviceNotificationService::instance();
    QJsonArray feed;
    bool failFetch = false;
    std::function<void()> duringCall;
    // The cursor of each fetch, oldest first; nullopt is a poll that found no stored cursor.
    QList<std::optional<QString>> requests;
};

TEST_F(DeviceAlertsTest, TheFirstPollRecordsWhatExistsAndLaterPollsShowWhatIsNew) {
    EXPECT_EQ(status(), DeviceNotificationService::alertsOffText());
    feed = {notice(QStringLiteral("a"), QStringLiteral("2026-09-14T07:00:00+00:00")),
            notice(QStringLiteral("b"), QStringLiteral("2026-09-14T07:05:00+00:00"))};
    // Enabling polls at once: the single request below comes from this call, without a cursor. The
    // rows a and b only become the baseline, and the later of their times, 07:05, becomes the
    // cursor.
    runTask(alerts.enable());
    EXPECT_TRUE(shownTitles().isEmpty()) << "the first poll on a device shows nothing";
    EXPECT_EQ(requests, QList<std::optional<QString>>{std::nullopt});
    EXPECT_EQ(stored("velmora_alert_cursor_"), QStringLiteral("2026-09-14T07:05:00+00:00"));
    EXPECT_EQ(status(), DeviceNotificationService::enabledText());
    EXPECT_TRUE(alerts.isPolling());

    // The steps build on one another and cannot be reordered: each starts from the seen list,
    // cursor and status the one before it left.
    struct Step {
        const char* what;
        QJsonArray feed;
        bool fail;
        QStringList shown; // every notification shown so far
        QString status;
    };
    // With a and b seen from enabling, the first step skips b and shows lesson:1. The failed step
    // leaves c unrecorded, which is why the third step can still show it, and the fourth finds it
    // in the seen list.
    const std::vector<Step> steps{
        {"a new lesson reminder and a notice seen before",
         {notice(QStringLiteral("b"), QStringLiteral("2026-09-14T07:05:00+00:00")),
          notice(QStringLiteral("lesson:1"), QStringLiteral("2026-09-14T07:50:00+00:00"),
                 QStringLiteral("lesson-reminder"))},
         false,
         {"Velmora lesson reminder/lesson-reminder"},
         DeviceNotificationService::enabledText()},
        {"a failed poll shows and stores nothing",
         {notice(QStringLiteral("c"), QStringLiteral("2026-09-14T08:00:00+00:00"))},
         true,
         {"Velmora lesson reminder/lesson-reminder"},
         DeviceNotificationService::retryText()},
        {"the next poll catches up and the retry line stays",
         {notice(QStringLiteral("c"), QStringLiteral("2026-09-14T08:00:00+00:00"))},
         false,
         {"Velmora lesson reminder/lesson-reminder", "Velmora school update/school-update"},
         DeviceNotificationService::retryText()},
        {"the same notice again is not shown twice",
         {notice(QStringLiteral("c"), QStringLiteral("2026-09-14T08:00:00+00:00"))},
         false,
         {"Velmora lesson reminder/lesson-reminder", "Velmora school update/school-update"},
         DeviceNotificationService::retryText()},
    };
    for (const Step& step : steps) {
        feed = step.feed;
        failFetch = step.fail;
        runTask(alerts.poll());
        EXPECT_EQ(shownTitles(), step.shown) << step.what;
        EXPECT_EQ(status(), step.status) << step.what;
    }
    // The last request belongs to the fourth step and carries the cursor stored by the third,
    // 08:00.
    EXPECT_EQ(requests.last(), QStringLiteral("2026-09-14T08:00:00+00:00"))
        << "the cursor is the newest time read";
    // The mask changes nothing only if the id is within 0 and 0x3FFFFFFF; 0x40000000 would become
    // 0 and fail the comparison.
    EXPECT_EQ(notifier->shown.first().id, notifier->shown.first().id & 0x3FFFFFFF);
}

TEST_F(DeviceAlertsTest, NoticesShownBeforeQuittingInTheMiddleOfAPollAreNotShownAgain) {
    // Enabling with an empty feed uses up the silent first poll, so that a, b and c count as new
    // afterwards.
    runTask(alerts.enable());
    // b and c became available at the same moment, after a.
    const QJsonObject a = notice(QStringLiteral("a"), QStringLiteral("2026-09-14T09:00:00+00:00"));
    const QJsonObject b = notice(QStringLiteral("b"), QStringLiteral("2026-09-14T09:05:00+00:00"));
    const QJsonObject c = notice(QStringLiteral("c"), QStringLiteral("2026-09-14T09:05:00+00:00"));
    feed = {a, b, c};
    // The application quits while c is being shown: what was stored by then is all there is.
    QStringList seenAtQuit;
    std::optional<QString> cursorAtQuit;
    // The hook finds 0 notices shown for a, 1 for b and 2 for c, so the snapshot is taken just
    // before c. The poll then runs on to its end, and the quit exists only in the two copied
    // values.
    notifier->beforeShow = [&] {
        if (notifier->shown.size() != 2)
            return;
        seenAtQuit = storedSeen();
        cursorAtQuit = stored("velmora_alert_cursor_");
    };
    runTask(alerts.poll());
    ASSERT_EQ(notifier->shown.size(), 3);
    EXPECT_EQ(seenAtQuit, (QStringList{"b", "a"})) << "a and b were shown before the quit";
    EXPECT_EQ(cursorAtQuit, QStringLiteral("2026-09-14T09:00:00+00:00"))
        << "not b's time: c, of the same time, was not yet shown";

    // The next start polls from what was stored and shows only c again.
    notifier->beforeShow = {};
    // The finished poll has stored c as well, so the snapshot is written back over it to give the
    // state a quit would have left.
    storage::Preferences preferences(folder.filePath(QStringLiteral("alerts.ini")));
    preferences.setStringList(QStringLiteral("velmora_alert_seen_teacher-1"), seenAtQuit);
    preferences.setString(QStringLiteral("velmora_alert_cursor_teacher-1"), *cursorAtQuit);
    // These are the rows later than the 09:00 cursor. b comes a second time and is held back by
    // the seen list alone.
    feed = {b, c};
    runTask(alerts.poll());
    EXPECT_EQ(requests.last(), cursorAtQuit);
    // Three from the first poll and one from this one. Index 2 is c's first showing, and the same
    // notice has the same id again.
    ASSERT_EQ(notifier->shown.size(), 4);
    EXPECT_EQ(notifier->shown.last().id, notifier->shown.at(2).id) << "c, and only c";
}

TEST_F(DeviceAlertsTest, APollThatOutlivesItsUserStoresNothing) {
    runTask(alerts.enable());
    feed = {notice(QStringLiteral("x"), QStringLiteral("2026-09-14T09:00:00+00:00"))};
    // The user changes without an authStateChanged signal, so the reply can be dropped only by
    // looking at the user again once the call is back.
    duringCall = [this] { lookup.userId = QStringLiteral("teacher-2"); };
    runTask(alerts.poll());
    EXPECT_TRUE(shownTitles().isEmpty());
    EXPECT_EQ(stored("velmora_alert_cursor_"), QStringLiteral("1970-01-01T00:00:00Z"))
        << "the first poll's cursor stays; the later reply is dropped";
}

TEST_F(DeviceAlertsTest, ANotificationThatCannotBeShownStillCountsAsSeen) {
    runTask(alerts.enable());
    notifier->failShow = true;
    // The same row stays in the feed for both polls. The second could show it, but y was recorded
    // as seen when showing it failed, so it is not tried again.
    feed = {notice(QStringLiteral("y"), QStringLiteral("2026-09-14T09:00:00+00:00"))};
    runTask(alerts.poll());
    EXPECT_EQ(status(), DeviceNotificationService::showFailedText());
    notifier->failShow = false;
    runTask(alerts.poll());
    EXPECT_TRUE(shownTitles().isEmpty());
}

TEST_F(DeviceAlertsTest, SignOutKeepsTheOptInAndTurningOffStoresIt) {
    runTask(alerts.enable());
    // With true the polling ends but the opt-in stays stored, unlike the plain disable() further
    // down, after which the user is to be prompted again.
    runTask(alerts.disable(true));
    EXPECT_FALSE(alerts.isPolling());
    // The id is cleared before the signal goes out, so that whoever reacts to it already finds
    // nobody signed in.
    lookup.userId.clear();
    emit lookup.authStateChanged(app::AuthEvent::SignedOut);
    runTask(alerts.sessionChecksDone());
    EXPECT_EQ(status(), DeviceNotificationService::signedOutText());

    lookup.userId = QStringLiteral("teacher-1");
    emit lookup.authStateChanged(app::AuthEvent::SignedIn);
    runTask(alerts.sessionChecksDone());
    EXPECT_TRUE(alerts.isPolling())
        << "the same user's next sign-in starts alerts again without asking";
    EXPECT_EQ(status(), DeviceNotificationService::enabledText());
    EXPECT_EQ(runTask(alerts.notificationPromptUser()), std::nullopt);

    runTask(alerts.disable());
    EXPECT_FALSE(alerts.isPolling());
    EXPECT_EQ(status(), DeviceNotificationService::alertsOffText());
    EXPECT_EQ(runTask(alerts.notificationPromptUser()), QStringLiteral("teacher-1"));
    lookup.userId.clear();
    try {
        runTask(alerts.enable());
        // Reached only if enable() returns normally; the failure is recorded without throwing, so
        // the handler below does not swallow it.
        ADD_FAILURE() << "enabled without a session";
    } catch (const VelmoraError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Sign in before enabling device alerts."));
    }
}

// The window that started the service goes; the next one in the process starts it anew: polling
// for the user who turned alerts on, and each tap handled once.
TEST_F(DeviceAlertsTest, AServiceEndedWithItsWindowStartsAnewWithTheNext) {
    runTask(alerts.enable());
    alerts.dispose();
    EXPECT_FALSE(alerts.isInitialized());
    EXPECT_FALSE(alerts.isPolling());
    EXPECT_EQ(status(), DeviceNotificationService::alertsOffText());

    // The lookup is handed over again before initialize, which needs it to find the user whose
    // stored opt-in restarts the polling.
    alerts.setAccountLookup(&lookup);
    runTask(alerts.initialize());
    runTask(alerts.sessionChecksDone());
    EXPECT_TRUE(alerts.isPolling());
    EXPECT_EQ(status(), DeviceNotificationService::enabledText());
    int taps = 0;
    alerts.onNoticeTap = [&taps] { ++taps; };
    // The service has been started twice on this notifier; a tap handler left from the first start
    // would make the count 2.
    notifier->tap(QStringLiteral("school-update"));
    EXPECT_EQ(taps, 1);
    // The handler refers to the local taps, and the service outlives this test.
    alerts.onNoticeTap = {};
}

} // namespace
} // namespace velmora::test
