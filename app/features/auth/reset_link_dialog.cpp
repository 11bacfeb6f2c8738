/*
 * Asks for an email address and requests a password reset mail for it, in a dialog that swaps
 * between two pages of one stacked widget. The constructor builds both pages up front; send()
 * checks the address, runs the request through submit() and turns to the confirmation page only
 * when that succeeds. A rejected address or a failed request is shown as an error on the dialog,
 * which stays on the question.
 */
#include "app/features/auth/reset_link_dialog.h"

#include "app/core/accounts/account_rules.h"
#include "app/core/accounts/auth_service.h"
#include "app/core/config/app_config.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/window_close_question.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora::app {

ResetLinkDialog::ResetLinkDialog(QWidget* parent, const QString& email)
    : DialogBase(parent, QStringLiteral("Reset password"))
    , m_email(textField(QStringLiteral("Email address"), email))
    , m_sent(theme::label({}))
    , m_states(new QStackedWidget) {
    setProperty(WindowCloseQuestion::holdsNoTypedWork, true);
    setPanelMaxWidth(460);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->setCursorPosition(0);
    m_sent->setWordWrap(true);

    auto* asking = new QWidget;
    auto* askingLayout = new QVBoxLayout(asking);
    askingLayout->setContentsMargins(0, 0, 0, 0);
    askingLayout->setSpacing(12);
    askingLayout->addWidget(theme::label(
        QStringLiteral("Enter your account email and we’ll send you a secure link to set a new "
                       "password. What you typed stays open meanwhile."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    askingLayout->addWidget(captioned(QStringLiteral("Email address"), m_email));
    // The first page added gets index 0 and is the one a QStackedWidget shows at first. The
    // confirmation added below gets index 1, the number send() switches to, so the two must keep
    // this order.
    m_states->addWidget(asking);

    auto* sent = new QWidget;
    auto* sentLayout = new QVBoxLayout(sent);
    sentLayout->setContentsMargins(0, 0, 0, 0);
    sentLayout->addWidget(
        theme::label(QStringLiteral("Check your email"), theme::TextRole::TitleSmall));
    sentLayout->addWidget(m_sent);
    m_states->addWidget(sent);
    setContent(m_states);

    addAction(QStringLiteral("Back"), false, QStringLiteral("text"));
    m_send = addButton(QStringLiteral("Send reset link"));
    setMainAction(m_send);
    sendOnPress(m_send, [this] { return send(); });
}

QCoro::Task<void> ResetLinkDialog::send() {
    const QString email = m_email->text().trimmed();
    if (const QString invalid = accounts::account_rules::recoveryEmailError(email);
        !invalid.isEmpty()) {
        showError(invalid, m_email);
        co_return;
    }
    // The dialog or its button may be deleted while the request is awaited. A QPointer turns null
    // then, so the callbacks and the code after the await test these instead of relying on this.
    QPointer<ResetLinkDialog> self(this);
    QPointer<QPushButton> button(m_send);
    PageAction action = [email]() -> QCoro::Task<void> {
        co_await accounts::AuthService().sendPasswordResetEmail(email,
                                                                AppConfig::passwordResetRedirect());
    };
    SubmitFeedback feedback{[button](bool busy) {
                                if (button)
                                    button->setEnabled(!busy);
                            },
                            [self](const QString& sentence) {
                                if (self)
                                    self->showError(sentence);
                            }};
    // The order of the test matters: self is looked at only after the await has ended, when it
    // tells whether there is still a dialog to update.
    if (!co_await submit(this, std::move(feedback), std::move(action)) || !self)
        co_return;
    m_sent->setText(QStringLiteral("If an account exists for ") + email +
                    QStringLiteral(", a password reset link has been sent."));
    m_states->setCurrentIndex(1);
    // Nothing turns the stack back to index 0, so asking for another address takes a new dialog.
    m_send->hide();
}

} // namespace velmora::app
