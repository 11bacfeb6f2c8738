#pragma once

#include "app/core/app/app_release.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

namespace velmora::http {
class HttpClient;
}

namespace velmora::app::app {

// Fetches the website's release feed and remembers, per machine, a release the user chose to
// hear about later. Neither operation ever fails: trouble of any kind means no update.
class AppUpdateService {
public:
    using ClientFactory = std::function<std::unique_ptr<http::HttpClient>()>;

    static constexpr qint64 maxFeedBytes = 65536;
    static constexpr std::chrono::milliseconds feedTimeout{8000};
    static constexpr std::chrono::hours reminderDelay{24};

    // Clients over the network by default; the feed and downloads on the build's website; the
    // reminders in the user's preferences file.
    explicit AppUpdateService(QString installedVersion = AppConfig::versionText(),
                              ClientFactory clients = {}, QUrl site = {},
                              QString preferencesFile = {});

    // The release to offer now: newer than the installed one and not put off until later.
    QCoro::Task<std::optional<AppRelease>> check(QString platform);
    // Puts the release off for 24 hours on this machine.
    QCoro::Task<void> remindLater(QString platform, AppRelease release);

    static QUrl feedAddress(const QUrl& site);
    static QString reminderKey(const QString& platform, const QString& version);

private:
    QString m_installedVersion;
    ClientFactory m_clients;
    QUrl m_site;
    QString m_preferencesFile;
};

} // namespace velmora::app::app
