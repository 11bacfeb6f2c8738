#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <optional>

namespace velmora::app::app {

// Where deep links reach the application: the link it was launched with (offered once) and the
// links that arrive while it runs.
class DeepLinkSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<std::optional<QUrl>> launchLink() = 0;

signals:
    void linkReceived(const QUrl& link);
};

} // namespace velmora::app::app
