#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace velmora::links {

// The deep links that reach the application: the one it was started with (offered once) and
// those handed over later by a second start. Text that is not an absolute URL is dropped.
class AppLinks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The launch link; answers it at most once, nothing afterwards.
    std::optional<QUrl> launchLink();

public slots:
    void setLaunchLink(const QString& link);
    void deliverLink(const QString& link);

signals:
    void linkReceived(const QUrl& link);

private:
    std::optional<QUrl> m_launchLink;
};

} // namespace velmora::links
