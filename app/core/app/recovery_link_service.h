#pragma once

#include "platform/router/location.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace velmora::app::app {

class DeepLinkSource;

// Holds what the application's own deep links ask for until the root applies it: a teacher
// invitation becomes a pending route, a recovery link a pending password reset with its query.
class RecoveryLinkService {
public:
    RecoveryLinkService() = delete;

    // The deep-link listener, created on first use from the factory (by default the platform's).
    static DeepLinkSource* links();
    static void setLinksFactory(std::function<std::unique_ptr<DeepLinkSource>()> factory);

    // Captures the launch link, if any; never fails.
    static QCoro::Task<void> initialize();
    // The link the application was launched with, as initialize() read it (also when it was not
    // one of the links captured here, such as a sign-in result for the backend client).
    static std::optional<QUrl> launchLink();
    static void capture(const QUrl& link);
    // /reset-password with the captured recovery query.
    static router::Location route();
    static void complete();

    static bool hasPendingRecovery();
    static std::optional<router::Location> pendingRoute();
    // Returns the pending route and clears it in the same step.
    static std::optional<router::Location> takePendingRoute();

    // Drops the listener and everything captured; for tests.
    static void reset();
};

} // namespace velmora::app::app
