/*
 * Checks the two ways a link reaches the application: the launch link is kept until it is asked
 * for, later ones are sent out as a signal. Both ways drop text that is not an absolute link. The
 * last test goes through the runner's own registration and shows that each of its two entry points
 * ends in the matching way.
 */
#include "platform/host/plugin_registry.h"
#include "platform/links/app_links.h"
#include "runner/plugin_registrant.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using links::AppLinks;
namespace names = platform::plugin_names;

const QString invitation =
    QStringLiteral("io.supabase.velmora://login-callback/?invitation=A&token=B");

// Reading the launch link also clears it, so a second reader cannot act on the same invitation
// again.
TEST(AppLinks, OffersTheLaunchLinkOnce) {
    AppLinks links;
    EXPECT_EQ(links.launchLink(), std::nullopt);
    links.setLaunchLink(invitation);
    EXPECT_EQ(links.launchLink(), QUrl(invitation));
    EXPECT_EQ(links.launchLink(), std::nullopt);
}

TEST(AppLinks, DropsTextThatIsNotAnAbsoluteLink) {
    AppLinks links;
    QSignalSpy later(&links, &AppLinks::linkReceived);
    // In turn: a null string, a link without a scheme, a space in the host and a bracket that is
    // never closed.
    for (const QString& text : {QString(), QStringLiteral("login-callback/?recover=1"),
                                QStringLiteral("io.supabase.velmora://login callback/"),
                                QStringLiteral("http://[broken/")}) {
        links.setLaunchLink(text);
        EXPECT_EQ(links.launchLink(), std::nullopt) << text.toStdString();
        links.deliverLink(text);
    }
    EXPECT_EQ(later.count(), 0);
}

TEST(AppLinks, StreamsLaterLinksInOrder) {
    AppLinks links;
    QSignalSpy later(&links, &AppLinks::linkReceived);
    links.deliverLink(invitation);
    links.deliverLink(QStringLiteral("io.supabase.velmora://login-callback/?recover=1"));
    ASSERT_EQ(later.count(), 2);
    EXPECT_EQ(later[0][0].toUrl(), QUrl(invitation));
    EXPECT_EQ(later[1][0].toUrl(),
              QUrl(QStringLiteral("io.supabase.velmora://login-callback/?recover=1")));
    // A later link is not kept as the launch link, so it cannot be handled twice.
    EXPECT_EQ(links.launchLink(), std::nullopt);
}

// The runner registers the real plug-ins in the module's order and routes links to app links.
TEST(PluginRegistrant, RegistersThePlugInsInOrderAndHandsLinksToAppLinks) {
    auto& registry = platform::PluginRegistry::instance();
    // The registry is shared by the whole process, so entries left by another test would change
    // the order compared below.
    registry.clear();
    QObject owner;
    runner::registerPlugins(&owner);
    EXPECT_EQ(registry.registrationOrder(),
              (QStringList{names::appLinks, names::fileSelector, names::pushMessagingCore,
                           names::secureStorage, names::printing, names::urlLauncher}));
    for (const QString& name : registry.registrationOrder())
        EXPECT_NE(registry.plugin(name), nullptr) << name.toStdString();

    auto* links = registry.get<AppLinks>(QString::fromLatin1(names::appLinks));
    ASSERT_NE(links, nullptr);
    QSignalSpy later(links, &AppLinks::linkReceived);
    runner::deliverLaunchLink(invitation);
    runner::deliverLaterLink(QStringLiteral("io.supabase.velmora://login-callback/?recover=1"));
    EXPECT_EQ(links->launchLink(), QUrl(invitation));
    // Two links were handed over but one was signalled: the launch link waits to be read.
    EXPECT_EQ(later.count(), 1);
    // Emptied while the owner still lives, so no later test finds plug-ins that went with it.
    registry.clear();
}

} // namespace
} // namespace velmora::test
