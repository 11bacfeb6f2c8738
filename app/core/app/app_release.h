#pragma once

#include "app/core/config/app_config.h"

#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <optional>

namespace velmora::app::app {

// A release number: major.minor.patch with an optional +build, compared part by part.
struct AppReleaseVersion {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;
    qint64 build = 0;

    // Reads "2.0.0" or "2.0.0+6" (ASCII digits, white space around it allowed); none otherwise,
    // also when a part does not fit a signed 64-bit integer.
    static std::optional<AppReleaseVersion> parse(const QString& text);
    // Negative when this is older than other, zero when equal, positive when newer.
    int compareTo(const AppReleaseVersion& other) const;
};

// An installer from the release feed that is newer than the one running.
struct AppRelease {
    QString version; // as the feed gives it, trimmed
    QUrl downloadUrl;

    // The newest entry for platform in the feed (an object keyed by platform) that is newer than
    // installedVersion and points at an installer under the site's "downloads/" folder; of
    // several with that version the first. Malformed entries are skipped one by one.
    static std::optional<AppRelease>
    newerRelease(const QJsonValue& feed, const QString& platform,
                 const QString& installedVersion = AppConfig::versionText(),
                 const QUrl& site = AppConfig::websiteAddress());

    // The installer's file ending for a platform of the feed; empty for one without installers.
    static QString installerSuffix(const QString& platform);

    bool operator==(const AppRelease& other) const = default;
};

} // namespace velmora::app::app
