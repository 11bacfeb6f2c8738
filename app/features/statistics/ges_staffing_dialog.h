#pragma once

#include "app/core/statistics/ges_staffing_detail.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>

class QComboBox;
class QLabel;
class QPushButton;

namespace velmora::app {

// "GES staffing: <name>": one staff member's gender, teacher training and GES reporting level,
// starting from the stored values (Male, Trained and JHS when none). "Save" stores them and
// closes once they are saved; a refusal stays shown in the dialog.
class GesStaffingDialog : public DialogBase {
    Q_OBJECT
public:
    // True when a classification was saved, false when the dialog was cancelled.
    static QCoro::Task<bool> edit(QWidget* parent, statistics::GesStaffingDetail record);

private:
    GesStaffingDialog(QWidget* parent, const statistics::GesStaffingDetail& record);
    QCoro::Task<void> save();

    QString m_staffUserId;
    QComboBox* m_gender;
    QComboBox* m_training;
    QComboBox* m_level;
    QLabel* m_saveError;
    QPushButton* m_save;
};

} // namespace velmora::app
