/*
 * Keeps what links from outside ask for in one process-wide state until it is read and applied.
 * initialize asks the listener for the launch link, stores it whole and hands it to capture, which
 * turns a link into a pending route, a pending password reset or nothing. The plain getters leave
 * the state as it is, takePendingRoute gives the route out once, and complete clears the captured
 * requests. A factory has to be set before the first call of links(), because the listener made
 * there is kept until reset.
 */
#include "app/core/app/recovery_link_service.h"

#include "app/core/app/deep_link_source.h"
#include "app/core/app/linked_route.h"
#include "app/core/app/platform_deep_link_source.h"
#include "app/core/config/app_config.h"
#include "app/core/routing/paths.h"

#include <QDebug>
#include <QUrlQuery>

namespace velmora::app::app {

namespace {

// The state behind the static methods. complete clears the recovery and the route but leaves
// launchLink; reset also drops launchLink and the listener, and the factory outlives both.
struct CapturedLinks {
    std::function<std::unique_ptr<DeepLinkSource>()> factory;
    std::unique_ptr<DeepLinkSource> links;
    bool hasPendingRecovery = false;
    QList<QPair<QString, QString>> recoveryQuery;
    std::optional<router::Location> pendingRoute;
    std::optional<QUrl> launchLink;
};

CapturedLinks& state() {
    static CapturedLinks captured;
    return captured;
}

} // namespace

DeepLinkSource* RecoveryLinkService::links() {
    CapturedLinks& captured = state();
    if (!captured.links)
        captured.links =
            captured.factory ? captured.factory() : std::make_unique<PlatformDeepLinkSource>();
    return captured.links.get();
}

void RecoveryLinkService::setLinksFactory(
    std::function<std::unique_ptr<DeepLinkSource>()> factory) {
    state().factory = std::move(factory);
}

QCoro::Task<void> RecoveryLinkService::initialize() {
    try {
        const std::optional<QUrl> launch = co_await links()->launchLink();
        state().launchLink = launch;
        if (launch)
            capture(*launch);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Launch link could not be read: ") +
                                  QString::fromUtf8(error.what());
    }
}

void RecoveryLinkService::capture(const QUrl& link) {
    // The voting station and the portal sign-in, from the website's address or the website's
    // page handing it on.
    if (std::optional<router::Location> page = linkedRoute(link, AppConfig::websiteAddress())) {
        // Replaces an earlier pending route but leaves a pending recovery as it is.
        state().pendingRoute = std::move(*page);
        return;
    }
    if (link.scheme() != AppConfig::deepLinkScheme() || link.host() != AppConfig::deepLinkHost())
        return;
    const QUrlQuery query(link);
    // Tells a missing parameter (none) from an empty one (""), so "school=" in a recovery link is
    // still passed on as an empty school.
    const auto value = [&query](const char* key) -> std::optional<QString> {
        const QString name = QString::fromLatin1(key);
        if (!query.hasQueryItem(name))
            return std::nullopt;
        return query.queryItemValue(name, QUrl::FullyDecoded);
    };
    const std::optional<QString> invitation = value("invitation");
    const std::optional<QString> token = value("token");
    CapturedLinks& captured = state();
    // An invitation wins over a recovery in the same link. If either value is missing or blank,
    // the link can still count as a recovery below.
    if (invitation && token && !invitation->trimmed().isEmpty() && !token->trimmed().isEmpty()) {
        router::Location route(
            paths::teacherInvitation,
            {{QStringLiteral("invitation"), *invitation}, {QStringLiteral("token"), *token}});
        if (value("google") == QLatin1String("complete"))
            route.query.append({QStringLiteral("google"), QStringLiteral("complete")});
        captured.pendingRoute = route;
        return;
    }
    if (value("recover") == QLatin1String("1")) {
        QList<QPair<QString, QString>> recovery;
        if (value("portal_setup") == QLatin1String("1"))
            recovery.append({QStringLiteral("portal_setup"), QStringLiteral("1")});
        if (const std::optional<QString> school = value("school"))
            recovery.append({QStringLiteral("school"), *school});
        // The list is built anew and replaces the old one whole, so nothing of an earlier recovery
        // link stays in the query.
        captured.recoveryQuery = recovery;
        captured.hasPendingRecovery = true;
    }
}

router::Location RecoveryLinkService::route() {
    // Answers even when no recovery is pending; the query is then empty after complete.
    return router::Location(paths::resetPassword, state().recoveryQuery);
}

void RecoveryLinkService::complete() {
    CapturedLinks& captured = state();
    captured.hasPendingRecovery = false;
    captured.recoveryQuery.clear();
    captured.pendingRoute.reset();
}

std::optional<QUrl> RecoveryLinkService::launchLink() {
    return state().launchLink;
}

bool RecoveryLinkService::hasPendingRecovery() {
    return state().hasPendingRecovery;
}

std::optional<router::Location> RecoveryLinkService::pendingRoute() {
    return state().pendingRoute;
}

std::optional<router::Location> RecoveryLinkService::takePendingRoute() {
    // Route and clearing go together, so a second call returns none until another link is
    // captured.
    return std::exchange(state().pendingRoute, std::nullopt);
}

void RecoveryLinkService::reset() {
    complete();
    state().links.reset();
    state().launchLink.reset();
}

} // namespace velmora::app::app
