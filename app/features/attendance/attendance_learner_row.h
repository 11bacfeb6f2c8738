#pragma once

#include <QString>
#include <QWidget>

class QBoxLayout;
class QPushButton;

namespace velmora::app {

// One learner's line of the daily register: the name, the code under it when there is one, and
// the three status chips "present", "late" and "absent", the current status selected. Tapping a
// chip, also the selected one, asks for that status; a status is never cleared. From 640 wide
// the chips sit at the right, else under the name.
class AttendanceLearnerRow : public QWidget {
    Q_OBJECT
public:
    AttendanceLearnerRow(const QString& name, const QString& code, QWidget* parent = nullptr);

    // The selected chip; none selected for an empty status.
    void showStatus(const QString& status);
    // Chips that cannot be tapped while the caller may not mark the register.
    void setMarkable(bool markable);

signals:
    void statusChosen(const QString& status);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_layout;
    QWidget* m_chips;
    QList<QPushButton*> m_buttons;
};

} // namespace velmora::app
