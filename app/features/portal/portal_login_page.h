#pragma once

#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::app {

namespace portal {
class PortalSession;
}

// The parent and learner sign-in: school code, the e-mail the school registered and a password;
// after the sign-in the account is linked to the access the school approved (one claim per
// session) and the portal opens. Parents without a password ask here for the set-up e-mail.
class PortalLoginPage : public QWidget {
    Q_OBJECT
public:
    PortalLoginPage(std::optional<QString> error, std::optional<QString> schoolCode,
                    QWidget* parent = nullptr);
    const std::optional<QString>& error() const { return m_errorParameter; }
    const std::optional<QString>& schoolCode() const { return m_schoolCode; }
    QString errorText() const;

private:
    QCoro::Task<void> signIn();
    QCoro::Task<void> sendPasswordSetup();
    QCoro::Task<void> tryCompleteClaim();
    QCoro::Task<void> claim(QString code);
    void setBusy(bool busy);
    void showView();
    void toggleHidden();
    SubmitFeedback feedback();
    QString codeInput() const; // trimmed, upper case

    std::optional<QString> m_errorParameter;
    std::optional<QString> m_schoolCode;
    portal::PortalSession* m_session;
    // The form, the opening view and the sent view, one shown at a time.
    QWidget* m_views;
    QLineEdit* m_code;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QAction* m_eye;
    QLabel* m_error;
    QPushButton* m_signIn;
    QPushButton* m_setup;
    QPushButton* m_staff;
    QLabel* m_sentText;
    bool m_hidePassword = true;
    bool m_busy = false;
    bool m_sent = false;
    bool m_claiming = false;
    bool m_claimAttempted = false;
};

} // namespace velmora::app
