#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::app {

class SmsAgreementNote;

// "Guardian SMS contact": the account's mobile number and whether the guardian agreed to school
// SMS. "Save" checks the number, saves and closes; a refusal stays shown in the dialog. On a
// guardian's account a note beside the agreement says what holds for the number as typed where
// the box does not: a withdrawal, which saving with the agreement ticked overrides and which is
// shown before such a save, or a permission recorded for it while the box is unticked.
class PortalSmsContactDialog : public DialogBase {
    Q_OBJECT
public:
    // True when the contact was saved.
    static QCoro::Task<bool> edit(QWidget* parent, QJsonObject account);

private:
    PortalSmsContactDialog(QWidget* parent, QJsonObject account);
    void requestSave();
    QCoro::Task<void> save();

    QString m_accessId;
    QLineEdit* m_phone;
    QCheckBox* m_optIn;
    QLabel* m_error;
    QPushButton* m_save;
    SmsAgreementNote* m_note = nullptr;
};

} // namespace velmora::app
