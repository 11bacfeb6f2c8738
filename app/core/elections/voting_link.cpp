/*
 * Builds the link that opens the voting page with its election and station already filled in. The
 * route and its parameters sit after the #, which browsers do not send to the web server.
 */
#include "app/core/elections/voting_link.h"

#include "app/core/routing/paths.h"

namespace velmora::app::elections {

namespace {

QString baseOf(const QUrl& website) {
    QString base = website.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // Trailing slashes go, as the link adds its own.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QString encoded(const QString& value) {
    // Encoding keeps a & or = inside a value from splitting the parameters.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString votingPhoneLink(const QUrl& website, const QString& electionId, const QString& stationKey) {
    return baseOf(website) + QStringLiteral("/#") + QString(paths::studentVote) +
           QStringLiteral("?election=") + encoded(electionId) + QStringLiteral("&station=") +
           encoded(stationKey);
}

} // namespace velmora::app::elections
