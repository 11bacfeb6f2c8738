/*
 * Drives the router through redirects, shells, leave guards and restarts, with pages that are
 * plain labels showing which route built them and for which location. A move runs as a coroutine:
 * go() returns before it is settled, so the tests wait for isNavigating() to turn false or for the
 * location to change. Pages may be removed by deferred deletion, so tests hold them in QPointers
 * and, where it matters, send those events themselves.
 */
#include "platform/router/leave_guard.h"
#include "platform/router/router.h"
#include "platform/router/shell_widget.h"
#include "tests/support/wait_until.h"

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velmora::router;
using velmora::test::waitUntil;

namespace {

// A frame that holds one page at a time, in a place where the tests can look at it.
class TestShell : public ShellWidget {
public:
    TestShell() { new QVBoxLayout(this); }
    void setPage(QWidget* page) override {
        // The pointer is null before the first page and after a page was deleted elsewhere, and
        // deleting null does nothing.
        delete current;
        current = page;
        // Adding the page to the layout makes it a child of the shell, so it goes when the shell
        // goes.
        layout()->addWidget(page);
        page->show();
    }
    QPointer<QWidget> current;
};

// The text is the route's path, a bar and the full location: /s2 opened as /s2?x=1 reads
// "/s2|/s2?x=1". The path is copied into the builder, which is called long after this function has
// returned.
Route labelRoute(const QString& path) {
    return {path, [path](const Location& at) -> QWidget* {
                return new QLabel(path + QLatin1Char('|') + at.toString());
            }};
}

// Two routes stand alone and two live inside the shell, so a test can move within the frame or out
// of it.
RouterConfig config(Redirect redirect) {
    RouterConfig result;
    result.routes = {labelRoute(QStringLiteral("/")), labelRoute(QStringLiteral("/top"))};
    result.shell =
        ShellRoute{[] { return new TestShell; },
                   {labelRoute(QStringLiteral("/s1")), labelRoute(QStringLiteral("/s2"))}};
    result.redirect = std::move(redirect);
    return result;
}

// Having no location to offer means that the move goes where it was asked to.
QCoro::Task<std::optional<Location>> stay(Location) {
    co_return std::nullopt;
}

// A page holding work: it answers the router's question as told and counts the questions.
class GuardedPage : public QLabel, public LeaveGuard {
public:
    // Both pointers belong to the test, whose variables must outlive the page. Since the answer is
    // read at each question, a test can change it while the page is open.
    explicit GuardedPage(bool* answer, int* asked)
        : QLabel(QStringLiteral("guarded"))
        , m_answer(answer)
        , m_asked(asked) {}
    QCoro::Task<bool> mayLeave() override {
        ++*m_asked;
        co_return *m_answer;
    }

private:
    bool* m_answer;
    int* m_asked;
};

// The search goes down through a shell as well, so it works for both kinds of route; without a
// label the text is null.
QString shownText(Router& router) {
    const auto* label = router.view()->findChild<QLabel*>();
    return label ? label->text() : QString();
}

} // namespace

TEST(Router, FollowsAtMostFiveRedirectsInARow) {
    // Both sides of the limit. With 5, n goes from 0 to 5 in five redirects and the next question
    // ends the chain; with 6, a sixth redirect is asked for and the move fails.
    for (const int chain : {5, 6}) {
        SCOPED_TRACE(chain);
        // /top?n=k leads to /top?n=k+1 until n reaches the chain length.
        Router router(config([chain](Location at) -> QCoro::Task<std::optional<Location>> {
            // A location without n counts as the start of the chain.
            const int step =
                at.queryValue(QStringLiteral("n")).value_or(QStringLiteral("0")).toInt();
            if (step >= chain)
                co_return std::nullopt;
            co_return Location(QStringLiteral("/top"),
                               {{QStringLiteral("n"), QString::number(step + 1)}});
        }));
        QSignalSpy failed(&router, &Router::navigationFailed);
        router.go(QStringLiteral("/top?n=0"));
        // Waits for the end of the move and not for a location, since the longer chain never
        // arrives at one.
        ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
        if (chain == 5) {
            EXPECT_EQ(router.currentLocation().toString(), QStringLiteral("/top?n=5"));
            EXPECT_EQ(failed.count(), 0);
        } else {
            EXPECT_EQ(failed.count(), 1);
            EXPECT_TRUE(router.lastError().startsWith(QStringLiteral("Too many redirects")));
        }
    }
}

TEST(Router, ShellChildrenShareOneFrame) {
    Router router(config(stay));
    router.go(QStringLiteral("/s1"));
    ASSERT_TRUE(waitUntil([&] { return router.currentLocation().path == QLatin1String("/s1"); }));
    auto* shell = router.view()->findChild<TestShell*>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shownText(router), QStringLiteral("/s1|/s1"));

    router.go(QStringLiteral("/s2?x=1"));
    ASSERT_TRUE(waitUntil([&] { return router.currentLocation().path == QLatin1String("/s2"); }));
    // The same pointer as before: only the page inside was exchanged, the frame stayed.
    EXPECT_EQ(router.view()->findChild<TestShell*>(), shell);
    EXPECT_EQ(qobject_cast<QLabel*>(shell->current.data())->text(), QStringLiteral("/s2|/s2?x=1"));
    EXPECT_EQ(Router::of(shell->current), &router);

    QPointer<TestShell> gone(shell);
    router.go(QStringLiteral("/top"));
    // The shell may be deleted later than the move ends, so each look sends the waiting deletions
    // first; the QPointer turns null once it is gone.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone.isNull();
    }));
    EXPECT_EQ(shownText(router), QStringLiteral("/top|/top"));
}

TEST(Router, NewerMoveSupersedesOneWaitingOnItsRedirect) {
    Router router(config([](Location at) -> QCoro::Task<std::optional<Location>> {
        // Only /s1 is slow, so the move to /top, asked for second, is settled while the first
        // still waits here.
        if (at.path == QLatin1String("/s1")) {
            QTimer timer;
            timer.start(std::chrono::milliseconds(100));
            co_await timer;
        }
        co_return std::nullopt;
    }));
    QSignalSpy changed(&router, &Router::locationChanged);
    router.go(QStringLiteral("/s1"));
    router.go(QStringLiteral("/top"));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    // Longer than the 100 ms of the first move, so its late answer has come by now and must have
    // changed nothing.
    QTest::qWait(200);
    EXPECT_EQ(router.currentLocation().path, QStringLiteral("/top"));
    EXPECT_EQ(changed.count(), 1);
}

TEST(Router, RefreshOnTheSamePlaceKeepsThePage) {
    Router router(config(stay));
    router.go(QStringLiteral("/top"));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    // Turns null if the refresh replaces the label, even by one with the same text.
    QPointer<QLabel> page = router.view()->findChild<QLabel*>();
    router.refresh();
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.isNull());
}

TEST(Router, UnknownPathShowsNotFound) {
    Router router(config(stay));
    router.go(QStringLiteral("/nowhere"));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    EXPECT_EQ(shownText(router), QStringLiteral("Page not found: /nowhere"));
}

TEST(Location, ParsesAndPrintsQueries) {
    const Location location =
        Location::parse(QStringLiteral("/portal-login?school=A%26B&error=Two%20words"));
    EXPECT_EQ(location.path, QStringLiteral("/portal-login"));
    EXPECT_EQ(location.queryValue(QStringLiteral("school")), QStringLiteral("A&B"));
    EXPECT_EQ(location.queryValue(QStringLiteral("error")), QStringLiteral("Two words"));
    EXPECT_FALSE(location.queryValue(QStringLiteral("other")).has_value());
    // Holds only if printing escapes the ampersand and the space again.
    EXPECT_EQ(Location::parse(location.toString()), location);
    EXPECT_EQ(Location::parse(QString()).path, QStringLiteral("/"));
}

TEST(Router, AsksAVisibleLeaveGuardBeforeMovingElsewhere) {
    bool answer = false;
    int asked = 0;
    RouterConfig guarded = config(stay);
    guarded.routes.append({QStringLiteral("/work"), [&](const Location&) -> QWidget* {
                               return new GuardedPage(&answer, &asked);
                           }});
    Router router(std::move(guarded));
    // The view has to be shown, because a guard that is not visible is not asked.
    router.view()->show();
    router.go(QStringLiteral("/work"));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    QPointer<QLabel> page = router.view()->findChild<QLabel*>();

    // The same place again (a refresh) does not ask.
    router.refresh();
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    EXPECT_EQ(asked, 0);

    // Declined: the page stays and whoever follows the location is told where it still is.
    QSignalSpy changed(&router, &Router::locationChanged);
    router.go(QStringLiteral("/top"));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    // The one question was answered with the initial false.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(router.currentLocation().path, QStringLiteral("/work"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().value<Location>().path, QStringLiteral("/work"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.isNull());

    // A hidden guard holds nothing the user is working on.
    page->hide();
    router.go(QStringLiteral("/s1"));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(router.currentLocation().path, QStringLiteral("/s1"));

    // Agreed: the move goes on.
    router.go(QStringLiteral("/work"));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    // The page is already open; its guard reads the new answer when it is next asked.
    answer = true;
    router.go(QStringLiteral("/top"));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(shownText(router), QStringLiteral("/top|/top"));
}

TEST(Router, AHeldMoveKeepsThePageInSight) {
    bool hold = false;
    // The flag is held by reference, so the test can switch it between moves. The co_return makes
    // this a coroutine, so the exception is kept in the task and comes out where the router awaits
    // it.
    Router router(config([&hold](Location) -> QCoro::Task<std::optional<Location>> {
        if (hold)
            throw MoveHeld();
        co_return std::nullopt;
    }));
    router.go(QStringLiteral("/s1"));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    auto* shell = router.view()->findChild<TestShell*>();
    ASSERT_NE(shell, nullptr);
    QPointer<QWidget> page = shell->current;

    hold = true;
    QSignalSpy changed(&router, &Router::locationChanged);
    router.go(QStringLiteral("/top"));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    EXPECT_EQ(router.currentLocation().path, QStringLiteral("/s1"));
    // The location did not change, yet it is signalled once, so that whoever had already followed
    // the move goes back.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().value<Location>().path, QStringLiteral("/s1"));
    // Carries out a deletion that might be waiting, which would otherwise go unnoticed by the
    // check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(page.isNull()) << "the page in sight stays";

    hold = false;
    // The held move is asked for again, now that nothing holds it.
    router.go(QStringLiteral("/top"));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    EXPECT_EQ(shownText(router), QStringLiteral("/top|/top"));
}

TEST(Router, StartingAfreshBuildsThePageAndItsShellAnewWhereTheyStood) {
    bool answer = false;
    int asked = 0;
    RouterConfig guarded = config(stay);
    // This time the guarded page sits inside the shell, so both have to be built anew.
    guarded.shell->routes.append({QStringLiteral("/work"), [&](const Location&) -> QWidget* {
                                      return new GuardedPage(&answer, &asked);
                                  }});
    Router router(std::move(guarded));
    router.view()->show();
    router.go(QStringLiteral("/work"));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    QPointer<TestShell> shell = router.view()->findChild<TestShell*>();
    ASSERT_FALSE(shell.isNull());
    QPointer<QWidget> page = shell->current;

    // The place is the current one. A refresh would keep the page there, while this call must
    // replace it.
    router.startAfresh(Location(QStringLiteral("/work")));
    ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    // The answer is still false, so a question would have kept the old page in place.
    EXPECT_EQ(asked, 0) << "nothing of the old page is asked about";
    // The old shell has to be gone before the search below, which could otherwise find it instead
    // of the new one.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull() && shell.isNull();
    }));
    auto* built = router.view()->findChild<TestShell*>();
    ASSERT_NE(built, nullptr);
    EXPECT_NE(built->current.data(), nullptr);
    EXPECT_EQ(router.currentLocation().path, QStringLiteral("/work"));
}
