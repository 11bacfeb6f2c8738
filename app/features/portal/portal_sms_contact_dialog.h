#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::app {

// "Guardian SMS contact": the account's mobile number and whether the guardian agreed to school
// SMS. "Save" checks the number, saves and closes; a refusal stays shown in the dialog. On a
// guardian's account a warning beside the agreement tells when the number as typed was withdrawn
// from guardian SMS and saving the agreement ticked would permit it again.
class PortalSmsContactDialog : public DialogBase {
    Q_OBJECT
public:
    // True when the contact was saved.
    static QCoro::Task<bool> edit(QWidget* parent, QJsonObject account);

private:
    PortalSmsContactDialog(QWidget* parent, QJsonObject account);
    QCoro::Task<void> save();

    QString m_accessId;
    QLineEdit* m_phone;
    QCheckBox* m_optIn;
    QLabel* m_error;
    QPushButton* m_save;
};

} // namespace velmora::app
