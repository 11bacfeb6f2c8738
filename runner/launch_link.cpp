/*
 * Builds two prefixes from the build settings and compares each argument with them; the first
 * match in argument order wins.
 */
#include "runner/launch_link.h"

#include "velmora/build_settings.h"

namespace velmora::runner {

QString launchLinkOf(const QStringList& arguments) {
    const QString ownScheme = QString::fromLatin1(build::deepLinkScheme) + QLatin1Char(':');
    // The closing slash keeps out a longer host name that merely begins with the origin.
    const QString website = QString::fromUtf8(build::websiteOrigin) + QLatin1Char('/');
    for (const QString& argument : arguments) {
        if (argument.startsWith(ownScheme, Qt::CaseInsensitive) ||
            argument.startsWith(website, Qt::CaseInsensitive))
            return argument;
    }
    return {};
}

} // namespace velmora::runner
