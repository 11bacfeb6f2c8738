#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace velmora::app {

// "Forgot password?" where the account cannot leave the page it works on (the sign-in offered
// again over it): the address is filled in, "Send reset link" mails the link that sets a new
// password, and "Back" returns to where it was opened from, the work under it untouched.
class ResetLinkDialog : public DialogBase {
    Q_OBJECT
public:
    ResetLinkDialog(QWidget* parent, const QString& email);

private:
    QCoro::Task<void> send();

    QLineEdit* m_email;
    QLabel* m_sent;
    QStackedWidget* m_states;
    QPushButton* m_send;
};

} // namespace velmora::app
