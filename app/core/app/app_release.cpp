/*
 * Decides from an already decoded feed whether a platform has a newer installer to offer. The flow
 * starts in newerRelease, which parses the installed version, walks the platform's entries and
 * keeps the best one whose version, file and size pass the checks. Versions are compared as
 * numbers, and file names must match a narrow pattern before they become a URL. Bad input gives an
 * empty result instead of an exception, and nothing here reads the network or storage.
 */
#include "app/core/app/app_release.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <array>

namespace velmora::app::app {

std::optional<AppReleaseVersion> AppReleaseVersion::parse(const QString& text) {
    static const QRegularExpression grammar(
        QStringLiteral("^([0-9]+)\\.([0-9]+)\\.([0-9]+)(?:\\+([0-9]+))?$"));
    const QRegularExpressionMatch match = grammar.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Parts start at 0, so "2.0.0" becomes {2, 0, 0, 0} and "2.0.0+6" becomes {2, 0, 0, 6}, which
    // counts as newer.
    std::array<qint64, 4> parts{};
    for (int group = 1; group <= 4; ++group) {
        const QString digits = match.captured(group);
        if (digits.isEmpty())
            continue; // no build part counts as 0
        bool fits = false;
        // The grammar sets no limit on the number of digits, so the conversion itself has to
        // reject a part that is too large.
        parts[group - 1] = digits.toLongLong(&fits);
        if (!fits)
            return std::nullopt;
    }
    return AppReleaseVersion{parts[0], parts[1], parts[2], parts[3]};
}

int AppReleaseVersion::compareTo(const AppReleaseVersion& other) const {
    // The first differing part decides: 1.10.0 against 1.9.9 stops at minor, where 10 beats 9,
    // though as text it would sort lower.
    for (const auto& [mine, theirs] :
         {std::pair{major, other.major}, std::pair{minor, other.minor},
          std::pair{patch, other.patch}, std::pair{build, other.build}}) {
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
    }
    return 0;
}

QString AppRelease::installerSuffix(const QString& platform) {
    if (platform == QLatin1String("windows"))
        return QStringLiteral(".exe");
    if (platform == QLatin1String("android"))
        return QStringLiteral(".apk");
    if (platform == QLatin1String("linux"))
        return QStringLiteral(".deb");
    // newerRelease must stop on this empty suffix, because endsWith in isDownloadPath is true for
    // an empty string.
    return {};
}

namespace {

// A file name in the site's downloads folder: no sub-folder, no hidden name, an installer ending.
bool isDownloadPath(const QString& file, const QString& suffix) {
    static const QRegularExpression pattern(
        QStringLiteral("^downloads/[A-Za-z0-9][A-Za-z0-9_.-]*\\.(apk|exe|deb)$"));
    // The pattern admits all three endings; endsWith then ties the file to the platform, so an
    // .apk listed under windows is refused.
    return !file.contains(QLatin1String("..")) && pattern.match(file).hasMatch() &&
           file.endsWith(suffix);
}

} // namespace

std::optional<AppRelease> AppRelease::newerRelease(const QJsonValue& feed, const QString& platform,
                                                   const QString& installedVersion,
                                                   const QUrl& site) {
    const std::optional<AppReleaseVersion> installed = AppReleaseVersion::parse(installedVersion);
    const QString suffix = installerSuffix(platform);
    if (!installed || suffix.isEmpty() || !feed.isObject())
        return std::nullopt;
    const QJsonValue entries = feed.toObject().value(platform);
    if (!entries.isArray())
        return std::nullopt;

    // Starting from the installed version lets one comparison do both jobs. With 2.0.0 installed
    // and entries 2.1.0, 2.0.5 and 2.1.0, the first raises best to 2.1.0; the others then compare
    // as -1 and 0 and are skipped.
    AppReleaseVersion best = *installed;
    std::optional<AppRelease> chosen;
    for (const QJsonValue& value : entries.toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject entry = value.toObject();
        const QJsonValue version = entry.value(QLatin1String("version"));
        const QJsonValue file = entry.value(QLatin1String("file"));
        const QJsonValue bytes = entry.value(QLatin1String("bytes"));
        // The size only has to be a positive number; it is not carried into the result.
        if (!version.isString() || !file.isString() || !bytes.isDouble() || bytes.toDouble() <= 0)
            continue;
        const std::optional<AppReleaseVersion> parsed =
            AppReleaseVersion::parse(version.toString());
        if (!parsed || parsed->compareTo(best) <= 0 || !isDownloadPath(file.toString(), suffix))
            continue;
        best = *parsed;
        // The relative path replaces whatever follows the last slash of the site's path: /app
        // gives /downloads/..., while /app/ gives /app/downloads/....
        chosen = AppRelease{version.toString().trimmed(), site.resolved(QUrl(file.toString()))};
    }
    return chosen;
}

} // namespace velmora::app::app
