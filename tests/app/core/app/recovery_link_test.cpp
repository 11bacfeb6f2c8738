#include "app/core/app/recovery_link_service.h"
#include "app/core/config/app_config.h"
#include "tests/app/core/app/fake_deep_link_source.h"
#include "tests/support/run_task.h"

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
    RecoveryLinkService::capture(link(QStringLiteral("invitation=A&token=B%20C&google=complete")));
    const Location expected(QStringLiteral("/teacher-invitation"),
                            {{QStringLiteral("invitation"), QStringLiteral("A")},
                             {QStringLiteral("token"), QStringLiteral("B C")},
                             {QStringLiteral("google"), QStringLiteral("complete")}});
    EXPECT_EQ(RecoveryLinkService::pendingRoute(), expected);
    EXPECT_EQ(RecoveryLinkService::takePendingRoute(), expected);
    EXPECT_FALSE(RecoveryLinkService::pendingRoute().has_value());
    EXPECT_FALSE(RecoveryLinkService::hasPendingRecovery());
}

TEST_F(RecoveryLinkTest, LinksThatChangeNothing) {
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
    RecoveryLinkService::capture(link(QStringLiteral("invitation=A&token=B&recover=1")));
    EXPECT_TRUE(RecoveryLinkService::pendingRoute().has_value());
    EXPECT_FALSE(RecoveryLinkService::hasPendingRecovery());
}

TEST_F(RecoveryLinkTest, RecoveryLinkKeepsItsQueryUntilComplete) {
    RecoveryLinkService::capture(link(QStringLiteral("recover=1&school=ABC")));
    EXPECT_TRUE(RecoveryLinkService::hasPendingRecovery());
    EXPECT_EQ(RecoveryLinkService::route(),
              Location(QStringLiteral("/reset-password"),
                       {{QStringLiteral("school"), QStringLiteral("ABC")}}));

    RecoveryLinkService::capture(link(QStringLiteral("school=XYZ&portal_setup=1&recover=1")));
    EXPECT_EQ(RecoveryLinkService::route().toString(),
              QStringLiteral("/reset-password?portal_setup=1&school=XYZ"));

    RecoveryLinkService::complete();
    EXPECT_FALSE(RecoveryLinkService::hasPendingRecovery());
    EXPECT_EQ(RecoveryLinkService::route(), Location(QStringLiteral("/reset-password")));
}

TEST_F(RecoveryLinkTest, RecoveryKeepsAnEarlierPendingRoute) {
    RecoveryLinkService::capture(link(QStringLiteral("invitation=A&token=B")));
    RecoveryLinkService::capture(link(QStringLiteral("recover=1")));
    EXPECT_TRUE(RecoveryLinkService::pendingRoute().has_value());
    EXPECT_TRUE(RecoveryLinkService::hasPendingRecovery());
}

TEST_F(RecoveryLinkTest, InitializeCapturesTheLaunchLinkAndSwallowsFailures) {
    auto* source = new test::FakeDeepLinkSource;
    source->launch = link(QStringLiteral("recover=1"));
    RecoveryLinkService::setLinksFactory(
        [source] { return std::unique_ptr<app::app::DeepLinkSource>(source); });
    test::runTask(RecoveryLinkService::initialize());
    EXPECT_TRUE(RecoveryLinkService::hasPendingRecovery());
    EXPECT_EQ(RecoveryLinkService::launchLink(), link(QStringLiteral("recover=1")));

    RecoveryLinkService::reset();
    auto* broken = new test::FakeDeepLinkSource;
    broken->failLaunch = true;
    RecoveryLinkService::setLinksFactory(
        [broken] { return std::unique_ptr<app::app::DeepLinkSource>(broken); });
    EXPECT_NO_THROW(test::runTask(RecoveryLinkService::initialize()));
    EXPECT_FALSE(RecoveryLinkService::hasPendingRecovery());
    RecoveryLinkService::setLinksFactory({});
}

TEST(AppConfig, PasswordResetRedirect) {
    EXPECT_EQ(app::AppConfig::passwordResetRedirect(),
              QStringLiteral("io.supabase.velmora://login-callback/?recover=1"));
    EXPECT_EQ(app::AppConfig::passwordResetRedirect(QStringLiteral("ABC")),
              QStringLiteral(
                  "io.supabase.velmora://login-callback/?recover=1&school=ABC&portal_setup=1"));
    EXPECT_EQ(
        app::AppConfig::passwordResetRedirect(QString()),
        QStringLiteral("io.supabase.velmora://login-callback/?recover=1&school=&portal_setup=1"));
    EXPECT_EQ(
        app::AppConfig::passwordResetRedirect(QStringLiteral("A&B C")),
        QStringLiteral(
            "io.supabase.velmora://login-callback/?recover=1&school=A%26B%20C&portal_setup=1"));
}
