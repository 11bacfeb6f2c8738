/*
 * Turns the constants of the build settings into Qt strings and addresses, from which the
 * remaining values are put together. Only the website address can change at run time, through an
 * override held for the whole process. The website name and the support mailbox keep to the
 * build's origin even while an override is set.
 */
#include "app/core/config/app_config.h"

#include "velmora/build_settings.h"

#include <QUrl>
#include <QUrlQuery>

namespace velmora::app {

QString AppConfig::backendUrl() {
    return QString::fromUtf8(build::backendUrl);
}
QString AppConfig::publishableKey() {
    return QString::fromUtf8(build::publishableKey);
}
bool AppConfig::backendConfigured() {
    return !backendUrl().isEmpty() && !publishableKey().isEmpty();
}
QString AppConfig::deepLinkScheme() {
    return QString::fromUtf8(build::deepLinkScheme);
}

QString AppConfig::versionText() {
    return QString::fromUtf8(build::versionText);
}

namespace {
QUrl& websiteOverride() {
    static QUrl address;
    return address;
}
QUrl buildWebsiteAddress() {
    return QUrl(QString::fromUtf8(build::websiteOrigin) + QLatin1Char('/'));
}
} // namespace

QUrl AppConfig::websiteAddress() {
    return websiteOverride().isEmpty() ? buildWebsiteAddress() : websiteOverride();
}

void AppConfig::setWebsiteAddress(const QUrl& address) {
    websiteOverride() = address;
}

QString AppConfig::websiteName() {
    return buildWebsiteAddress().host();
}

QString AppConfig::supportEmail() {
    return QStringLiteral("support@") + websiteName();
}

QString AppConfig::updatePlatform() {
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

// Code "A&B" gives "recover=1&school=A%26B&portal_setup=1": percent-encoding keeps the code's own
// "&" from splitting the query. Without a code only "recover=1" is sent, while an empty one still
// adds both other parts.
QString AppConfig::passwordResetRedirect(const std::optional<QString>& schoolCode) {
    QStringList query{QStringLiteral("recover=1")};
    if (schoolCode) {
        query.append(QStringLiteral("school=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(*schoolCode)));
        query.append(QStringLiteral("portal_setup=1"));
    }
    return deepLinkScheme() + QStringLiteral("://") + deepLinkHost() + QStringLiteral("/?") +
           query.join(QLatin1Char('&'));
}

} // namespace velmora::app
