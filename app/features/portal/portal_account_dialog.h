#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::app {

class SmsAgreementNote;

// "Create portal access": the holder's name, e-mail and mobile number, the SMS consent, the
// account type, whether it is active now and the four view rights. "Create" saves and closes; a
// refusal stays shown in the dialog with what was typed. For a guardian's account a note says what
// holds for the number as typed where the box does not: a withdrawal, which the agreement ticked
// overrides and which is shown before such a save, or a permission recorded for it already.
class PortalAccountDialog : public DialogBase {
    Q_OBJECT
public:
    // True when an account was created.
    static QCoro::Task<bool> create(QWidget* parent);

private:
    explicit PortalAccountDialog(QWidget* parent);
    void requestSave();
    QCoro::Task<void> save();

    QLineEdit* m_name;
    QLineEdit* m_email;
    QLineEdit* m_phone;
    QCheckBox* m_smsOptIn;
    QComboBox* m_role;
    QCheckBox* m_active;
    QCheckBox* m_profile;
    QCheckBox* m_results;
    QCheckBox* m_reportCards;
    QCheckBox* m_attendance;
    QLabel* m_error;
    QPushButton* m_create;
    SmsAgreementNote* m_note;
};

} // namespace velmora::app
