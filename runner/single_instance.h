#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace velmora::runner {

// One running instance per user. A second start hands its deep link (or an empty line) to the
// first over a local socket and then exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultServerName();

    // True when another instance took the hand-over; this process should exit 0.
    bool handOverToRunningInstance(const QString& deepLink, int timeoutMs = 2000);
    // Starts listening for later starts. False when the socket cannot be created.
    bool listen();

signals:
    void activationRequested(const QString& deepLink);

private:
    void acceptConnection();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

} // namespace velmora::runner
