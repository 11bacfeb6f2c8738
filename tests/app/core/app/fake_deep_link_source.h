#pragma once

#include "app/core/app/deep_link_source.h"

namespace velmora::test {

// Deep links a test hands in: a launch link and later ones.
class FakeDeepLinkSource : public app::app::DeepLinkSource {
    Q_OBJECT
public:
    std::optional<QUrl> launch;
    bool failLaunch = false;

    QCoro::Task<std::optional<QUrl>> launchLink() override {
        if (failLaunch)
            throw std::runtime_error("no link support");
        co_return std::exchange(launch, std::nullopt);
    }
    void deliver(const QUrl& link) { emit linkReceived(link); }
};

} // namespace velmora::test
