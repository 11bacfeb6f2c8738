/*
 * Builds the address of an installer below the website and asks the host, without fetching the
 * file's body, whether it can be downloaded.
 */
#include "app/core/app/installer_downloads.h"

#include "platform/http/http_request.h"

#include <QDebug>

namespace velmora::app::app {

QUrl InstallerDownloads::address(const QString& fileName, const QUrl& site) {
    return site.resolved(QUrl(QStringLiteral("downloads/") + fileName));
}

QCoro::Task<bool> InstallerDownloads::isAvailable(QUrl address) {
    http::HttpRequest request;
    request.url = std::move(address);
    request.method = "HEAD";
    request.timeout = checkTimeout;
    try {
        const http::HttpResponse response = co_await http::send(std::move(request));
        co_return response.status == 200 &&
            !response.header("content-type").toLower().contains("text/html");
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Installer check failed: ") +
                                  QString::fromUtf8(error.what());
    }
    co_return false;
}

} // namespace velmora::app::app
