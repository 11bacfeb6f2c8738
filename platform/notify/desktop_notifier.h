#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <stdexcept>

namespace velmora::notify {

struct DesktopNotifierError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Notice {
    int id = 0; // the caller's number; showing the same number again replaces the notice
    QString title;
    QString body;
    QString payload; // handed back by tapped() when the user clicks the notice
};

// Desktop notifications with a tap payload. initialize() must succeed before show(); both
// throw DesktopNotifierError when the desktop's notification service cannot be used.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<void> initialize() = 0;
    virtual QCoro::Task<void> show(Notice notice) = 0;

signals:
    void tapped(const QString& payload);
};

// Records the notices it is asked to show; a test taps them with tap().
class RecordingDesktopNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    using DesktopNotifier::DesktopNotifier;
    QCoro::Task<void> initialize() override;
    QCoro::Task<void> show(Notice notice) override;
    void tap(const QString& payload) { emit tapped(payload); }

    bool initialized = false;
    bool failInitialize = false;
    bool failShow = false;
    QList<Notice> shown;
};

} // namespace velmora::notify
