#include "app/core/elections/voting_link.h"

#include "app/core/routing/paths.h"

#include <QUrlQuery>

namespace velmora::app::elections {

namespace {

QString baseOf(const QUrl& website) {
    QString base = website.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QString encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString votingPhoneLink(const QUrl& website, const QString& electionId, const QString& stationKey) {
    return baseOf(website) + QStringLiteral("/#") + QString(paths::studentVote) +
           QStringLiteral("?election=") + encoded(electionId) + QStringLiteral("&station=") +
           encoded(stationKey);
}

std::optional<router::Location> votingRouteOf(const QUrl& link, const QUrl& website) {
    if (baseOf(link) != baseOf(website) && baseOf(link) + u'/' != baseOf(website))
        return std::nullopt;
    const QString fragment = link.fragment(QUrl::FullyEncoded);
    const QString path = fragment.section(u'?', 0, 0);
    if (path != paths::studentVote)
        return std::nullopt;
    const QUrlQuery query(fragment.section(u'?', 1));
    const auto value = [&query](const QString& key) {
        return query.queryItemValue(key, QUrl::FullyDecoded);
    };
    return router::Location(QString(paths::studentVote),
                            {{QStringLiteral("election"), value(QStringLiteral("election"))},
                             {QStringLiteral("station"), value(QStringLiteral("station"))}});
}

} // namespace velmora::app::elections
