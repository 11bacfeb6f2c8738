// The notifications page offscreen against the local backend: the unread line, marking one and
// all read, each load drawing the page anew with its updates card read again, the spinner while
// all are marked, and the school updates card (the ten newest of 25 notices, the list kept during a
// refresh, a lost answer and one that is no list failing, a good refresh after each, nothing
// marked read and no alert cursor moved; every press loading again, the latest answer shown); the
// operator's empty card.
#include "app/widgets/busy_ring.h"
#include "platform/storage/preferences.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

int unread(const QString& userId) {
    return TestBackend::get()
        .sql(QStringLiteral(
                 "SELECT count(*) AS n FROM public.notifications WHERE user_id = $1::uuid "
                 "AND read_at IS NULL"),
             {userId})
        .first()
        .toObject()
        .value(QStringLiteral("n"))
        .toVariant()
        .toInt();
}

TEST(NotificationsPageTest, MarksReadAndShowsTheNewestSchoolUpdates) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill Basic"));
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.notifications (school_id, user_id, title, message, kind, "
            "created_at) VALUES ($1::uuid, $2::uuid, 'Results approved', "
            "'Mathematics was approved.', 'success', now() - interval '1 hour'), "
            "($1::uuid, $2::uuid, 'Leave approved', 'Enjoy it.', 'warning', now()) "
            "RETURNING id"),
        {hill.school.id, hill.teacher.userId});
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO velmora_private.device_notices (school_id, audience, title, "
                       "message, available_at) SELECT $1::uuid, 'staff', 'Update ' || n, "
                       "'Message ' || n, now() - (30 - n) * interval '1 minute' "
                       "FROM generate_series(1, 25) n RETURNING id"),
        {hill.school.id});
    ForwardingProxy network;
    AppWindow window(1100, 900, network.url());
    window.signInAs(hill.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/notifications")), QStringLiteral("/notifications"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("2 unread notifications")));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Update 25")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Update 16")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Update 15"))) << "only the ten newest";
    const QStringList drawn = drawnTexts(window.page());
    EXPECT_LT(drawn.indexOf(QStringLiteral("Update 25")),
              drawn.indexOf(QStringLiteral("Update 16")))
        << "newest first";

    // A refresh keeps the list until its answer comes. A lost answer, and an answer that is no
    // list of rows, say the updates could not load; a later good one brings the list back.
    const auto refresh = [&window] {
        QAbstractButton* button =
            buttonNear(window.page(), QStringLiteral("School updates and lesson reminders"),
                       QStringLiteral("Refresh school updates"));
        ASSERT_NE(button, nullptr);
        button->click();
    };
    const auto notices = [](const RecordedRequest& request) {
        return request.target.contains("velmora_device_notices");
    };
    const QString failed = QStringLiteral("School updates could not load. Refresh to try again.");
    for (const bool lost : {true, false}) {
        if (lost)
            network.loseAnswers(notices);
        else
            network.replaceAnswers(notices, R"({"notices": []})");
        refresh();
        EXPECT_TRUE(showsText(window.page(), QStringLiteral("Update 25")))
            << "the list stays while the refresh runs";
        ASSERT_TRUE(showsSoon(window.page(), failed)) << (lost ? "lost" : "not a list");
        network.loseAnswers({});
        network.replaceAnswers({}, {});
        refresh();
        ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Update 25")));
        EXPECT_FALSE(showsText(window.page(), failed));
    }
    EXPECT_EQ(unread(hill.teacher.userId), 2) << "the card marks nothing read";
    EXPECT_FALSE(storage::Preferences().contains(QStringLiteral("velmora_alert_cursor_") +
                                                 hill.teacher.userId))
        << "nor moves the desktop alerts' cursor";

    // One tap marks one; "Mark all read" the rest.
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Leave approved")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("1 unread notification")));
    EXPECT_EQ(unread(hill.teacher.userId), 1);
    ASSERT_TRUE(press(window.page(), QStringLiteral("Mark all read")));
    EXPECT_EQ(snackBarSaying(window.page(), QStringLiteral("All notifications marked as read.")),
              QStringLiteral("All notifications marked as read."));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("You are all caught up.")));
    EXPECT_EQ(unread(hill.teacher.userId), 0);
    EXPECT_FALSE(buttonShowing(window.page(), QStringLiteral("Mark all read"))->isEnabled());
}

// Refresh is a read and is never held: a press while a load is under way starts another, and the
// list shows the answer of the latest press even when an earlier one comes back after it.
TEST(NotificationsPageTest, EveryRefreshOfTheUpdatesLoadsAndTheLatestAnswerWins) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill Basic"));
    const auto publish = [&hill](const QString& title, const QString& age) {
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO velmora_private.device_notices (school_id, audience, "
                           "title, message, available_at) VALUES ($1::uuid, 'staff', $2, "
                           "'Read it.', now() - $3::interval) RETURNING id"),
            {hill.school.id, title, age});
    };
    publish(QStringLiteral("Sports day moved"), QStringLiteral("1 hour"));
    ForwardingProxy network;
    AppWindow window(1100, 900, network.url());
    window.signInAs(hill.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/notifications")), QStringLiteral("/notifications"));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Sports day moved")));

    const auto isNoticesTrip = [](const QByteArray& target) {
        return target.contains("velmora_device_notices");
    };
    const auto noticeTrips = [&network, &isNoticesTrip] {
        QList<ForwardingProxy::Trip> trips;
        for (const ForwardingProxy::Trip& trip : network.trips()) {
            if (isNoticesTrip(trip.target))
                trips.append(trip);
        }
        return trips;
    };
    network.forgetTrips();
    // The first refresh's answer is read now but comes back late, after the second's.
    network.delayAnswers(
        [&isNoticesTrip, &noticeTrips](const RecordedRequest& request) {
            return isNoticesTrip(request.target) && noticeTrips().isEmpty();
        },
        1500);
    const auto refresh = [&window] {
        QAbstractButton* button =
            buttonNear(window.page(), QStringLiteral("School updates and lesson reminders"),
                       QStringLiteral("Refresh school updates"));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled()) << "a read is never held";
        button->click();
    };
    refresh();
    ASSERT_TRUE(waitUntil([&] { return noticeTrips().size() == 1; }));
    publish(QStringLiteral("Exams start on Monday"), QStringLiteral("1 minute"));
    refresh();
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Exams start on Monday")))
        << "the second press loads again";
    ASSERT_EQ(noticeTrips().size(), 2);

    const qint64 staleAnswerLeaves = noticeTrips().first().answeredMs;
    ASSERT_TRUE(waitUntil([&] { return network.elapsedMs() > staleAnswerLeaves; }));
    EXPECT_FALSE(waitUntil(
        [&] { return !showsText(window.page(), QStringLiteral("Exams start on Monday")); },
        std::chrono::milliseconds(2000)))
        << "the earlier press's late answer is dropped";
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Sports day moved")));
}

// Every load draws the page whole and anew, the school updates card included, which reads its
// notices again: F5, a tap on a notification and "Mark all read" each bring the notice published
// just before. While every notification is marked, a small spinner stands in for "Mark all read".
TEST(NotificationsPageTest, EveryLoadReadsTheUpdatesAgainAndMarkingAllShowsASpinner) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill Basic"));
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.notifications (school_id, user_id, title, message, "
                       "kind) VALUES ($1::uuid, $2::uuid, 'Results approved', 'Mathematics.', "
                       "'success'), ($1::uuid, $2::uuid, 'Leave approved', 'Enjoy it.', "
                       "'warning') RETURNING id"),
        {hill.school.id, hill.teacher.userId});
    const auto publish = [&hill](const QString& title) {
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO velmora_private.device_notices (school_id, audience, "
                           "title, message, available_at) VALUES ($1::uuid, 'staff', $2, "
                           "'Read it.', now() - interval '1 second') RETURNING id"),
            {hill.school.id, title});
    };
    publish(QStringLiteral("Sports day moved"));
    ForwardingProxy network;
    AppWindow window(1100, 900, network.url());
    window.signInAs(hill.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/notifications")), QStringLiteral("/notifications"));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Sports day moved")));

    // A small spinning ring, not a bar: no wider or taller than a line of text.
    const auto spinner = [&window]() -> QWidget* {
        for (auto* ring : window.page()->findChildren<app::BusyRing*>()) {
            if (ring->isVisible() && ring->accessibleName() == QLatin1String("Marking all read") &&
                ring->width() <= 24 && ring->height() <= 24)
                return ring;
        }
        return nullptr;
    };
    const auto markingAll = [&] {
        // The marks come back late enough for the user to see what stands there meanwhile.
        network.delayAnswers(
            [](const RecordedRequest& request) {
                return request.method == "PATCH" && request.target.contains("notifications");
            },
            1500);
        ASSERT_TRUE(press(window.page(), QStringLiteral("Mark all read")));
        EXPECT_NE(spinner(), nullptr) << "a small spinner while all are marked";
        EXPECT_EQ(buttonShowing(window.page(), QStringLiteral("Mark all read")), nullptr);
        EXPECT_FALSE(showsText(window.page(), QStringLiteral("Marking")));
        EXPECT_EQ(
            snackBarSaying(window.page(), QStringLiteral("All notifications marked as read.")),
            QStringLiteral("All notifications marked as read."));
        ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("You are all caught up.")));
        EXPECT_EQ(spinner(), nullptr);
        EXPECT_NE(buttonShowing(window.page(), QStringLiteral("Mark all read")), nullptr);
    };
    struct Load {
        const char* name;
        std::function<void()> start;
        QString published;
    };
    const QList<Load> loads = {
        {"F5", [&window] { QTest::keyClick(window.page(), Qt::Key_F5); },
         QStringLiteral("Exams start on Monday")},
        {"a tap on a notification",
         [&window] { ASSERT_TRUE(clickText(window.page(), QStringLiteral("Leave approved"))); },
         QStringLiteral("Library closed on Friday")},
        {"Mark all read", markingAll, QStringLiteral("Fees due next week")},
    };
    for (const Load& load : loads) {
        SCOPED_TRACE(load.name);
        publish(load.published);
        load.start();
        EXPECT_TRUE(drawsSoon(window.page(), load.published)) << "the card read its notices again";
    }
    EXPECT_EQ(unread(hill.teacher.userId), 0);
}

TEST(NotificationsPageTest, AnOperatorSeesAnEmptyUpdatesCard) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("operator"));
    StaffAccount operatorAccount;
    operatorAccount.email = email;
    operatorAccount.password = QStringLiteral("operator-pass-1");
    operatorAccount.userId = TestBackend::get().createUser(email, operatorAccount.password);
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.school_users (id, school_id, role, full_name) VALUES "
                       "($1::uuid, null, 'platform_admin', 'Operator') RETURNING id"),
        {operatorAccount.userId});
    AppWindow window;
    window.signInAs(operatorAccount);
    ASSERT_EQ(window.open(QStringLiteral("/notifications")), QStringLiteral("/notifications"));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("No published school updates are available.")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("No notifications yet")));
}

} // namespace
} // namespace velmora::test
