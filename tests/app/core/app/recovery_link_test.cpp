/*
 * Hands links to RecoveryLinkService::capture and checks what each one leaves behind: a pending
 * route to open, a pending password recovery, both or neither. The service keeps this in static
 * state, so the fixture resets it around each test, and a table whose links leave a route also
 * resets it for each case. Links may arrive directly or as the launch link that initialize reads
 * from a source made by the factory. The last test checks that the password reset addresses built
 * by AppConfig have the form that capture takes for a recovery.
 */
#include "app/core/app/linked_route.h"
#include "app/core/app/recovery_link_service.h"
#include "app/core/config/app_config.h"
#include "tests/app/core/app/fake_deep_link_source.h"
#include "tests/support/run_task.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace velmora;
using app::app::RecoveryLinkService;
using router::Location;

namespace {

class RecoveryLinkTest : public ::testing::Test {
protected:
    void SetUp() override { RecoveryLinkService::reset(); }
    void TearDown() override { RecoveryLinkService::reset(); }
};

QUrl link(const QString& query, const QString& host = QStringLiteral("login-callback")) {
    return QUrl(QStringLiteral("io.supabase.velmora://") + host + QStringLiteral("/?") + query);
}

} // namespace

TEST_F(RecoveryLinkTest, InvitationLinkBecomesThePendingRoute) {
    // The route carries decoded values: B%20C arrives as "B C".
    RecoveryLinkService::capture(link(QStringLiteral("invitation=A&token=B%20C&google=complete")));
    const Location expected(QStringLiteral("/teacher-invitation"),
                            {{QStringLiteral("invitation"), QStringLiteral("A")},
                             {QStringLiteral("token"), QStringLiteral("B C")},
                             {QStringLiteral("google"), QStringLiteral("complete")}});
    EXPECT_EQ(RecoveryLinkService::pendingRoute(), expected);
    // pendingRoute only looks, while takePendingRoute hands the route over and clears it, so that
    // it is opened once.
    EXPECT_EQ(RecoveryLinkService::takePendingRoute(), expected);
    EXPECT_FALSE(RecoveryLinkService::pendingRoute().has_value());
    EXPECT_FALSE(RecoveryLinkService::hasPendingRecovery());
}

TEST_F(RecoveryLinkTest, LinksThatChangeNothing) {
    // Each link misses one condition: an invitation that is not blank (%20 is a lone space), the
    // login-callback host, the application's scheme, or recover being exactly 1. The service is
    // not reset between the cases, since none of them may leave anything.
    struct Case {
        const char* name;
        QUrl url;
    } cases[] = {
        {"blank_invitation", link(QStringLiteral("invitation=%20&token=B"))},
        {"other_host", link(QStringLiteral("recover=1"), QStringLiteral("elsewhere"))},
        {"other_scheme", QUrl(QStringLiteral("https://login-callback/?recover=1"))},
        {"sign_in_result", link(QStringLiteral("code=abc"))},
        {"recover_not_one", link(QStringLiteral("recover=true"))},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        RecoveryLinkService::capture(entry.url);
        EXPECT_FALSE(RecoveryLinkService::pendingRoute().has_value());
        EXPECT_FALSE(RecoveryLinkService::hasPendingRecovery());
    }
}

TEST_F(RecoveryLinkTest, InvitationWithRecoverLeavesRecoveryUntouched) {
    // The invitation wins when a link asks for both: its route is set and recover=1 is ignored.
    RecoveryLinkService::capture(link(QStringLiteral("invitation=A&token=B&recover=1")));
    EXPECT_TRUE(RecoveryLinkService::pendingRoute().has_value());
    EXPECT_FALSE(RecoveryLinkService::hasPendingRecovery());
}

TEST_F(RecoveryLinkTest, RecoveryLinkKeepsItsQueryUntilComplete) {
    // The recover flag itself is dropped from the route, and the other parameters go along to the
    // reset page.
    RecoveryLinkService::capture(link(QStringLiteral("recover=1&school=ABC")));
    EXPECT_TRUE(RecoveryLinkService::hasPendingRecovery());
    EXPECT_EQ(RecoveryLinkService::route(),
              Location(QStringLiteral("/reset-password"),
                       {{QStringLiteral("school"), QStringLiteral("ABC")}}));

    // A second recovery link replaces the query of the first: XYZ stands alone, with no trace of
    // ABC. The route writes its parameters by name, so portal_setup comes before school although
    // the link has them the other way round.
    RecoveryLinkService::capture(link(QStringLiteral("school=XYZ&portal_setup=1&recover=1")));
    EXPECT_EQ(RecoveryLinkService::route().toString(),
              QStringLiteral("/reset-password?portal_setup=1&school=XYZ"));

    // Completing forgets the query as well as the pending state; route() then gives the bare reset
    // page.
    RecoveryLinkService::complete();
    EXPECT_FALSE(RecoveryLinkService::hasPendingRecovery());
    EXPECT_EQ(RecoveryLinkService::route(), Location(QStringLiteral("/reset-password")));
}

TEST_F(RecoveryLinkTest, RecoveryKeepsAnEarlierPendingRoute) {
    RecoveryLinkService::capture(link(QStringLiteral("invitation=A&token=B")));
    // Route and recovery are kept apart, so the second link adds a recovery without dropping the
    // invitation.
    RecoveryLinkService::capture(link(QStringLiteral("recover=1")));
    EXPECT_TRUE(RecoveryLinkService::pendingRoute().has_value());
    EXPECT_TRUE(RecoveryLinkService::hasPendingRecovery());
}

// The website's links to the voting station and the portal sign-in, and the same pages handed on
// by the website's page behind the application's own scheme.
TEST_F(RecoveryLinkTest, TheWebsitesLinksOpenTheirPagesAndNothingElse) {
    app::AppConfig::setWebsiteAddress(QUrl(QStringLiteral("http://127.0.0.1:5123/")));
    // The address is shared by the whole process. The guard empties it again even if the test is
    // left early.
    const auto restore = qScopeGuard([] { app::AppConfig::setWebsiteAddress({}); });
    // The station comes from k%2By%2F%23z. It must be decoded after the link has been split, or
    // its # would begin a new fragment and its + could be read as a space.
    const Location vote(QStringLiteral("/student-vote"),
                        {{QStringLiteral("election"), QStringLiteral("e 1")},
                         {QStringLiteral("station"), QStringLiteral("k+y/#z")}});
    const Location portal(QStringLiteral("/portal-login"),
                          {{QStringLiteral("school"), QStringLiteral("AB12")}});
    // A link opens a page if its origin matches the website in scheme, host and port with nothing
    // but the root as path, or if it is a login-callback link of the application's scheme; in both
    // the fragment must name one of the two pages exactly. A vote link without parameters still
    // opens the page with both of them empty, while a blank school is left out.
    struct Case {
        const char* link;
        std::optional<Location> opens;
    } cases[] = {
        {"http://127.0.0.1:5123/#/student-vote?election=e%201&station=k%2By%2F%23z", vote},
        {"http://127.0.0.1:5123#/student-vote?election=e%201&station=k%2By%2F%23z", vote},
        {"io.supabase.velmora://login-callback/#/student-vote?election=e%201&station=k%2By%2F%23z",
         vote},
        {"http://127.0.0.1:5123/#/student-vote",
         Location(QStringLiteral("/student-vote"), {{QStringLiteral("election"), QString()},
                                                    {QStringLiteral("station"), QString()}})},
        {"http://127.0.0.1:5123/#/portal-login?school=AB12", portal},
        // A link from outside never writes the page's error line.
        {"io.supabase.velmora://login-callback/#/portal-login?school=AB12&error=Call%20me", portal},
        {"io.supabase.velmora://login-callback/#/portal-login?school=%20",
         Location(QStringLiteral("/portal-login"))},
        {"http://127.0.0.1:5123/#/dashboard", std::nullopt},
        {"http://127.0.0.1:5123/#/portal-login-x?school=AB12", std::nullopt},
        {"http://127.0.0.1:5124/#/student-vote?election=e", std::nullopt},
        {"https://127.0.0.1:5123/#/student-vote?election=e", std::nullopt},
        {"http://elsewhere.example:5123/#/student-vote?election=e", std::nullopt},
        {"http://127.0.0.1:5123/other/#/student-vote?election=e", std::nullopt},
        {"io.supabase.velmora://elsewhere/#/student-vote?election=e", std::nullopt},
        {"other.scheme://login-callback/#/student-vote?election=e", std::nullopt},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.link);
        // Without this the route of an earlier case would still be pending and hide a link that
        // opens nothing.
        RecoveryLinkService::reset();
        const QUrl url(QString::fromUtf8(entry.link));
        RecoveryLinkService::capture(url);
        EXPECT_EQ(RecoveryLinkService::pendingRoute(), entry.opens);
        EXPECT_FALSE(RecoveryLinkService::hasPendingRecovery());
        // None of them is a sign-in result, whatever its fragment says.
        if (url.scheme() != QLatin1String("io.supabase.velmora") || entry.opens)
            EXPECT_FALSE(app::app::mayCarrySignIn(url, app::AppConfig::websiteAddress()));
    }
    // The counterpart to the table: a code in the query of the application's own link may be a
    // sign-in, while the same code inside a website link's fragment, below, is not.
    EXPECT_TRUE(app::app::mayCarrySignIn(link(QStringLiteral("code=abc")),
                                         app::AppConfig::websiteAddress()));
    EXPECT_FALSE(app::app::mayCarrySignIn(
        QUrl(QStringLiteral("http://127.0.0.1:5123/#/student-vote?election=e&code=abc")),
        app::AppConfig::websiteAddress()));
}

TEST_F(RecoveryLinkTest, InitializeCapturesTheLaunchLinkAndSwallowsFailures) {
    auto* source = new test::FakeDeepLinkSource;
    source->launch = link(QStringLiteral("recover=1"));
    // The factory wraps the same raw pointer at each call, so it may be called only once; after
    // that the object belongs to the receiver of the unique_ptr. The test can still set up the
    // source beforehand.
    RecoveryLinkService::setLinksFactory(
        [source] { return std::unique_ptr<app::app::DeepLinkSource>(source); });
    test::runTask(RecoveryLinkService::initialize());
    EXPECT_TRUE(RecoveryLinkService::hasPendingRecovery());
    // The link stays readable after it has been captured, although the source gives it out only
    // once.
    EXPECT_EQ(RecoveryLinkService::launchLink(), link(QStringLiteral("recover=1")));

    RecoveryLinkService::reset();
    auto* broken = new test::FakeDeepLinkSource;
    broken->failLaunch = true;
    // This source throws from launchLink. initialize has to end normally all the same, with
    // nothing pending, so that a platform without link support does not stop the start.
    RecoveryLinkService::setLinksFactory(
        [broken] { return std::unique_ptr<app::app::DeepLinkSource>(broken); });
    EXPECT_NO_THROW(test::runTask(RecoveryLinkService::initialize()));
    EXPECT_FALSE(RecoveryLinkService::hasPendingRecovery());
    // The lambda still holds a pointer that has been handed over, so a later initialize must not
    // find it.
    RecoveryLinkService::setLinksFactory({});
}

TEST(AppConfig, PasswordResetRedirect) {
    EXPECT_EQ(app::AppConfig::passwordResetRedirect(),
              QStringLiteral("io.supabase.velmora://login-callback/?recover=1"));
    EXPECT_EQ(app::AppConfig::passwordResetRedirect(QStringLiteral("ABC")),
              QStringLiteral(
                  "io.supabase.velmora://login-callback/?recover=1&school=ABC&portal_setup=1"));
    // Leaving the school out and passing an empty one are different: the empty one still adds
    // school= and portal_setup=1.
    EXPECT_EQ(
        app::AppConfig::passwordResetRedirect(QString()),
        QStringLiteral("io.supabase.velmora://login-callback/?recover=1&school=&portal_setup=1"));
    // Unencoded, the & would end the school at "A" and start another parameter, so it is written
    // as %26 and the space as %20.
    EXPECT_EQ(
        app::AppConfig::passwordResetRedirect(QStringLiteral("A&B C")),
        QStringLiteral(
            "io.supabase.velmora://login-callback/?recover=1&school=A%26B%20C&portal_setup=1"));
}
