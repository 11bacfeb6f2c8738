/*
 * Turns a link from outside into one of two in-app pages, or into nothing. The link must first
 * match the website's root or the application's own scheme and host; then the fragment's text
 * before the question mark picks the page and the text after it supplies the values.
 * mayCarrySignIn asks linkedRoute as well, so a link that names a page is not also read as a
 * sign-in result.
 */
#include "app/core/app/linked_route.h"

#include "app/core/config/app_config.h"
#include "app/core/routing/paths.h"

#include <QUrlQuery>

namespace velmora::app::app {

namespace {

bool isSite(const QUrl& link, const QUrl& website) {
    const QString path = link.path();
    return link.scheme() == website.scheme() && link.host() == website.host() &&
           link.port(-1) == website.port(-1) && (path.isEmpty() || path == QLatin1String("/"));
}

bool isOwnLink(const QUrl& link) {
    return link.scheme() == AppConfig::deepLinkScheme() && link.host() == AppConfig::deepLinkHost();
}

} // namespace

std::optional<router::Location> linkedRoute(const QUrl& link, const QUrl& website) {
    if (!link.isValid() || !link.hasFragment() || !(isSite(link, website) || isOwnLink(link)))
        return std::nullopt;
    const QString fragment = link.fragment(QUrl::FullyEncoded);
    const QString path = fragment.section(u'?', 0, 0);
    const QUrlQuery query(fragment.section(u'?', 1));
    const auto value = [&query](const char* key) {
        return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    if (path == paths::studentVote)
        return router::Location(QString(paths::studentVote),
                                {{QStringLiteral("election"), value("election")},
                                 {QStringLiteral("station"), value("station")}});
    if (path == paths::portalLogin) {
        router::Location signIn{QString(paths::portalLogin)};
        // A blank school is left out, but one with text is passed on untrimmed.
        if (const QString school = value("school"); !school.trimmed().isEmpty())
            signIn.query.append({QStringLiteral("school"), school});
        return signIn;
    }
    return std::nullopt;
}

bool mayCarrySignIn(const QUrl& link, const QUrl& website) {
    return link.scheme() == AppConfig::deepLinkScheme() && !linkedRoute(link, website);
}

} // namespace velmora::app::app
