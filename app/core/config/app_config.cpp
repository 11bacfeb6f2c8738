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
