#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QJsonValue>
#include <QUrl>
#include <chrono>

namespace velmora::app {

// The school's logo for a printed document. The stored address is fetched once per call
// through the one HTTP layer, within 10 seconds and 2 MiB, and only when it is an https address
// or one of the backend's own storage (which the local backend serves over http); the bytes count
// only as a PNG, JPEG or WebP image. Every failure gives a null image and no message, and the
// document is printed without the logo.
class SchoolLogoImage {
public:
    static constexpr std::chrono::milliseconds deadline{10000};

    // The storage is the backend's address (AppConfig::backendUrl()) unless one is given.
    static QCoro::Task<QImage> load(QJsonValue logoUrl, QUrl storage = {},
                                    std::chrono::milliseconds within = deadline);
    // Whether the logo may be fetched from the address.
    static bool mayFetch(const QUrl& address, const QUrl& storage);
};

} // namespace velmora::app
