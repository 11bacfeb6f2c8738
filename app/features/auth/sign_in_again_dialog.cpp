#include "app/features/auth/sign_in_again_dialog.h"

#include "app/core/accounts/auth_service.h"
#include "app/core/common/friendly_error.h"
#include "app/features/auth/account_form.h"
#include "app/features/auth/reset_link_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/window_close_question.h"
#include "platform/base/errors.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

QString SignInAgainDialog::sentence() {
    return FriendlyError::message(AuthError::sessionMissing());
}

SignInAgainDialog::SignInAgainDialog(QWidget* parent, const QString& email)
    : DialogBase(parent, QStringLiteral("Sign in again"))
    , m_email(textField(QStringLiteral("Email address"), email))
    , m_password(textField(QStringLiteral("Password"))) {
    setObjectName(QStringLiteral("signInAgainDialog"));
    setDismissible(false);
    // An address typed again is no work to keep: the work waits under it.
    setProperty(WindowCloseQuestion::holdsNoTypedWork, true);
    setPanelMaxWidth(460);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->setCursorPosition(0); // a long address shows from its start
    m_password->setEchoMode(QLineEdit::Password);
    QAction* eye = account_form::addEye(m_password);
    connect(eye, &QAction::triggered, this, [this, eye] {
        account_form::setPasswordShown(m_password, eye,
                                       m_password->echoMode() == QLineEdit::Password);
    });

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(theme::label(sentence()));
    layout->addWidget(theme::label(
        QStringLiteral("What you typed stays open under this window until you are back."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addWidget(captioned(QStringLiteral("Email address"), m_email));
    layout->addWidget(captioned(QStringLiteral("Password"), m_password));
    QPushButton* forgot =
        theme::button(QStringLiteral("Forgot password?"), theme::ButtonStyle::Text);
    layout->addWidget(forgot, 0, Qt::AlignRight);
    connect(forgot, &QPushButton::clicked, this, [this] { askForResetLink(); });
    setContent(content);

    QPushButton* signOut = addButton(QStringLiteral("Sign out"), QStringLiteral("text"));
    connect(signOut, &QPushButton::clicked, this, &SignInAgainDialog::signOutRequested);
    QPushButton* google =
        addButton(QStringLiteral("Continue with Google"), QStringLiteral("outlined"));
    google->setIcon(
        theme::icon(QStringLiteral("g_mobiledata"), theme::toneColour(theme::Tone::Accent)));
    google->setIconSize(QSize(22, 22));
    sendOnPress(google, [this] { return continueWithGoogle(); });
    QPushButton* signIn = addButton(QStringLiteral("Sign in"));
    setMainAction(signIn);
    sendOnPress(signIn, [this, signIn] { return this->signIn(signIn); });
}

void SignInAgainDialog::reject() {
    // Nothing to go back to: the work under it waits for a session.
}

void SignInAgainDialog::showEvent(QShowEvent* event) {
    DialogBase::showEvent(event);
    // The address is known: the password is what is left to type.
    if (!m_email->text().isEmpty())
        m_password->setFocus(Qt::TabFocusReason);
}

QCoro::Task<void> SignInAgainDialog::askForResetLink() {
    // It closes back to this dialog, the focus where it was.
    auto* asking = new ResetLinkDialog(this, m_email->text().trimmed());
    co_await asking->run();
}

QCoro::Task<void> SignInAgainDialog::signIn(QPushButton* button) {
    const QString address = m_email->text().trimmed();
    const QString password = m_password->text();
    PageAction action = [address, password]() -> QCoro::Task<void> {
        co_await accounts::AuthService().signIn(address, password);
    };
    // The account that signs in closes the dialog (SignInAgainOffer), whichever way it came.
    QPointer<QPushButton> shown(button);
    SubmitFeedback feedback{[shown](bool busy) {
                                if (shown)
                                    shown->setEnabled(!busy);
                            },
                            [this](const QString& sentence) { showError(sentence); }};
    co_await submit(this, std::move(feedback), std::move(action));
}

QCoro::Task<void> SignInAgainDialog::continueWithGoogle() {
    QPointer<SignInAgainDialog> self(this);
    showError(QString());
    try {
        // The browser hands the session back through the application's link; the account that
        // comes back closes this dialog.
        co_await accounts::AuthService().signInWithGoogle(accounts::AuthService::appDeepLink());
    } catch (const std::exception& error) {
        if (self)
            self->showError(FriendlyError::message(error));
    }
}

} // namespace velmora::app
