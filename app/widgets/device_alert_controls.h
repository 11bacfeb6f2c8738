#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;

namespace velmora::app {

// Desktop alerts on this device: the alert service's status line and the buttons "Enable device
// alerts" and "Turn off" (both disabled while one of them runs, in every copy of the controls, so
// a page drawn anew meanwhile offers neither). A failure is told in a snack bar in its own words
// ("Desktop notifications are not available: …"), not the shared wording.
class DeviceAlertControls : public QWidget {
    Q_OBJECT
public:
    explicit DeviceAlertControls(QWidget* parent = nullptr);

private:
    QCoro::Task<void> change(bool enable);

    QLabel* m_status;
    QPushButton* m_enable;
    QPushButton* m_turnOff;
};

} // namespace velmora::app
