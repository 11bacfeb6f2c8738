#pragma once

#include "app/core/config/app_config.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <chrono>

namespace velmora::app::app {

// The installers published in the website's "downloads/" folder.
class InstallerDownloads {
public:
    static constexpr std::chrono::seconds checkTimeout{12};

    static QUrl address(const QString& fileName, const QUrl& site = AppConfig::websiteAddress());
    // Whether the file is there: a HEAD request answered with 200 and a content type that is not
    // HTML (many hosts answer a missing file with a page). No answer in 12 seconds counts as no.
    static QCoro::Task<bool> isAvailable(QUrl address);
};

} // namespace velmora::app::app
