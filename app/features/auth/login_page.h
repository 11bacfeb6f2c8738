#pragma once

#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::app {

// The staff sign-in page: e-mail and password or Google, with ways on to password recovery, the
// portal's sign-in and school registration. Where a signed-in user lands is the router's choice.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    QString errorText() const;

private:
    QCoro::Task<void> signIn();
    QCoro::Task<void> signInWithGoogle();
    SubmitFeedback feedback();
    void setBusy(bool busy);
    void toggleHidden();

    QLineEdit* m_email;
    QLineEdit* m_password;
    QAction* m_eye;
    QLabel* m_error;
    QPushButton* m_signIn;
    QPushButton* m_google;
    QPushButton* m_forgot;
    bool m_busy = false;
    bool m_hidePassword = true;
};

} // namespace velmora::app
