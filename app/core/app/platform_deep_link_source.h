#pragma once

#include "app/core/app/deep_link_source.h"

#include <QPointer>

namespace velmora::links {
class AppLinks;
}

namespace velmora::app::app {

// Deep links from the platform's app-links plug-in that the runner registered.
class PlatformDeepLinkSource : public DeepLinkSource {
    Q_OBJECT
public:
    explicit PlatformDeepLinkSource(QObject* parent = nullptr);
    QCoro::Task<std::optional<QUrl>> launchLink() override;

private:
    QPointer<links::AppLinks> m_links;
};

} // namespace velmora::app::app
