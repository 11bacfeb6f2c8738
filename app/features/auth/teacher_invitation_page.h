#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QWidget>
#include <optional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace velmora::app {

// Where an invited teacher lands from the e-mailed link: the invitation is checked with the
// server, then accepted with Google, with a new password account or with an existing account's
// password. A Google sign-in (or an account already signed in with the invited address)
// completes the invitation once; the page then leaves for the workspace.
class TeacherInvitationPage : public QWidget {
    Q_OBJECT
public:
    TeacherInvitationPage(QString invitationId, QString token, QWidget* parent = nullptr);
    const QString& invitationId() const { return m_invitationId; }
    const QString& token() const { return m_token; }

    // How long a success stays on screen before the page leaves for the workspace.
    static constexpr int successDelayMs = 700;

private:
    QCoro::Task<void> start();
    QCoro::Task<void> validate();
    QCoro::Task<void> continueWithGoogle();
    QCoro::Task<void> completeWithSession();
    QCoro::Task<void> acceptWithPassword();
    QCoro::Task<void> leaveAfterSuccess(QString text);
    void onSignedIn(const QString& email);
    void onSignInFailed();
    bool matchesInvitedEmail(const QString& email) const;
    QString checkPasswordForm() const;
    void fail(const std::exception& error);
    void refresh();
    QWidget* buildInvitationView();

    QString m_invitationId; // trimmed, as every flow reads them
    QString m_token;
    std::optional<QJsonObject> m_record;
    QString m_error;
    QString m_success;
    bool m_loading = true;
    bool m_googleBusy = false;
    bool m_accepting = false;
    bool m_completing = false;
    bool m_passwordForm = false;
    bool m_existingAccount = false;
    bool m_hidePassword = true;
    bool m_hideConfirmation = true;

    QStackedWidget* m_views;
    QWidget* m_loadingView;
    QWidget* m_errorView;
    QWidget* m_invitationView;
    QLabel* m_unavailableText;
    QLabel* m_name;
    QLabel* m_email;
    QLabel* m_school;
    QLabel* m_role;
    QFrame* m_errorBox;
    QLabel* m_errorText;
    QFrame* m_successBox;
    QLabel* m_successText;
    QPushButton* m_google;
    QWidget* m_googleRing;
    QPushButton* m_passwordOption;
    QWidget* m_passwordPart;
    QCheckBox* m_existing;
    QLineEdit* m_password;
    QAction* m_passwordEye;
    QWidget* m_confirmationBlock;
    QLineEdit* m_confirmation;
    QAction* m_confirmationEye;
    QPushButton* m_accept;
    QWidget* m_acceptRing;
};

} // namespace velmora::app
