#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::app {

class StatusLine;

// "Guardian SMS contact": the account's mobile number and whether the guardian agreed to school
// SMS. "Save" checks the number, saves and closes; a refusal stays shown in the dialog. When the
// account's number was withdrawn from guardian SMS (withdrawnAt), a warning beside the agreement
// tells so while the field holds that number: saving the agreement ticked permits it again.
class PortalSmsContactDialog : public DialogBase {
    Q_OBJECT
public:
    // True when the contact was saved.
    static QCoro::Task<bool> edit(QWidget* parent, QJsonObject account,
                                  std::optional<QDateTime> withdrawnAt);

private:
    PortalSmsContactDialog(QWidget* parent, QJsonObject account,
                           std::optional<QDateTime> withdrawnAt);
    QCoro::Task<void> save();
    void showWithdrawal();

    QString m_accessId;
    QString m_storedPhone;
    std::optional<QDateTime> m_withdrawnAt;
    QLineEdit* m_phone;
    QCheckBox* m_optIn;
    StatusLine* m_withdrawal;
    QLabel* m_error;
    QPushButton* m_save;
};

} // namespace velmora::app
