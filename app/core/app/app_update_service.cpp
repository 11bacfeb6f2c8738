/*
 * Downloads the release feed, lets AppRelease::newerRelease choose an entry and holds that entry
 * back while a stored reminder is still running. check and remindLater share no state in memory:
 * they meet in the preferences file, under the key built by reminderKey. Both catch standard
 * exceptions and log them, so a caller sees a failed check as no update.
 */
#include "app/core/app/app_update_service.h"

#include "platform/base/clock.h"
#include "platform/http/http_client.h"
#include "platform/storage/preferences.h"

#include <QDebug>
#include <QJsonDocument>
#include <QUrlQuery>

namespace velmora::app::app {

// An empty factory, site or file path selects the default, so a caller can replace one of them and
// leave the others empty.
AppUpdateService::AppUpdateService(QString installedVersion, ClientFactory clients, QUrl site,
                                   QString preferencesFile)
    : m_installedVersion(std::move(installedVersion))
    , m_clients(clients ? std::move(clients)
                        : [] { return std::make_unique<http::NetworkHttpClient>(); })
    , m_site(site.isEmpty() ? AppConfig::websiteAddress() : std::move(site))
    , m_preferencesFile(preferencesFile.isEmpty() ? storage::Preferences::defaultFilePath()
                                                  : std::move(preferencesFile)) {}

QUrl AppUpdateService::feedAddress(const QUrl& site) {
    return site.resolved(QUrl(QStringLiteral("downloads/releases.json")));
}

// Platform and version are both in the key, as in "velmora.update.windows.2.1.0", so putting off
// 2.1.0 does not silence 2.2.0. The version is the feed's text: "2.1.0" and "2.1.0+0" compare as
// equal but have separate reminders.
QString AppUpdateService::reminderKey(const QString& platform, const QString& version) {
    return QStringLiteral("velmora.update.") + platform + QLatin1Char('.') + version;
}

QCoro::Task<std::optional<AppRelease>> AppUpdateService::check(QString platform) {
    try {
        // The client stays in the coroutine's frame, so it outlives the awaited request.
        const std::unique_ptr<http::HttpClient> client = m_clients();
        http::HttpRequest request;
        request.url = feedAddress(m_site);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("update_check"),
                           QString::number(Clock::msecsSinceEpoch())); // past any cache
        request.url.setQuery(query);
        request.timeout = feedTimeout;
        request.maxBodyBytes = maxFeedBytes;
        request.addHeader("Accept", "application/json");
        request.addHeader("Cache-Control", "no-cache");
        const http::HttpResponse response = co_await client->get(std::move(request));
        // The size is checked again on the received body, so the limit holds whichever client the
        // factory supplies.
        if (response.status != 200 || response.body.size() > maxFeedBytes)
            co_return std::nullopt;

        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            co_return std::nullopt;
        std::optional<AppRelease> release =
            AppRelease::newerRelease(document.object(), platform, m_installedVersion, m_site);
        if (!release)
            co_return std::nullopt;

        // Only the chosen release is looked up. If 2.2.0 is put off, the feed's 2.1.0 is not
        // offered in its place.
        const std::optional<qint64> hiddenUntil =
            storage::Preferences(m_preferencesFile).getInt(reminderKey(platform, release->version));
        // The stored value is an end time in epoch milliseconds. Once it has passed, the entry may
        // stay in the file without effect.
        if (hiddenUntil && Clock::msecsSinceEpoch() < *hiddenUntil)
            co_return std::nullopt;
        co_return release;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Update feed check failed: ") +
                                  QString::fromUtf8(error.what());
    }
    // Reached only after a caught exception; the other paths return inside the try block.
    co_return std::nullopt;
}

QCoro::Task<void> AppUpdateService::remindLater(QString platform, AppRelease release) {
    try {
        // The delay has to be in the clock's unit: 24 hours add 86,400,000 ms to the present time.
        const qint64 until =
            Clock::msecsSinceEpoch() +
            std::chrono::duration_cast<std::chrono::milliseconds>(reminderDelay).count();
        storage::Preferences(m_preferencesFile)
            .setInt(reminderKey(platform, release.version), until);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Update reminder could not be stored: ") +
                                  QString::fromUtf8(error.what());
    }
    co_return;
}

} // namespace velmora::app::app
