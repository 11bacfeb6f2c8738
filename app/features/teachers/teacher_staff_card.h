#pragma once

#include "app/widgets/page_submit.h"

#include <QWidget>
#include <functional>

class QBoxLayout;
class QFrame;
class QWidget;

namespace velmora::app {

// One teacher: name, role, the subjects taught, the number of assignments and the actions
// "Manage" and "Remove teacher". Details and actions stand side by side from 640 pixels wide;
// narrower, the actions stand under the details, below a divider.
class TeacherStaffCard : public QWidget {
    Q_OBJECT
public:
    TeacherStaffCard(const QString& name, const QString& role, const QString& subjects,
                     int assignmentCount, PressWork manage, PressWork remove,
                     QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_layout;
    QFrame* m_divider;
    QWidget* m_actions;
};

} // namespace velmora::app
