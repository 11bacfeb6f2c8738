/*
 * Lets a user request a password reset link by email. A card holds two stacked states, the request
 * form and the confirmation, and a successful send moves from the first to the second. Pressing
 * the button or Return starts send(), which checks the address locally before the request goes
 * through the shared submit helper; that helper reports progress and failures through the
 * callbacks from feedback(). A refused address or failed request leaves the form in place with its
 * error line.
 */
#include "app/features/auth/forgot_password_page.h"

#include "app/core/accounts/account_rules.h"
#include "app/core/accounts/auth_service.h"
#include "app/core/config/app_config.h"
#include "app/core/routing/paths.h"
#include "app/features/auth/account_form.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/page_title.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora::app {

using namespace account_form;

namespace {

QLabel* centred(const QString& content, theme::TextRole role,
                theme::Tone tone = theme::Tone::Normal) {
    QLabel* label = theme::label(content, role, tone);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

ForgotPasswordPage::ForgotPasswordPage(QWidget* parent)
    : QWidget(parent)
    , m_states(new QStackedWidget)
    , m_email(field(QStringLiteral("Email address"), QStringLiteral("mail")))
    , m_error(errorLine())
    , m_send(button(QStringLiteral("Send reset link")))
    , m_sentText(centred({}, theme::TextRole::Body)) {
    // This only hints to an on-screen keyboard which characters to offer; it does not validate,
    // which is left to send().
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    auto* request = new QWidget;
    auto* requestLayout = new QVBoxLayout(request);
    requestLayout->setContentsMargins(0, 0, 0, 0);
    requestLayout->setSpacing(14);
    requestLayout->addWidget(captioned(m_email));
    requestLayout->addWidget(m_error);
    requestLayout->addWidget(m_send);

    auto* sent = new QWidget;
    auto* sentLayout = new QVBoxLayout(sent);
    sentLayout->setContentsMargins(0, 0, 0, 0);
    sentLayout->setSpacing(12);
    sentLayout->addWidget(theme::iconLabel(QStringLiteral("mark_email_read"),
                                           theme::toneColour(theme::Tone::Accent), 40),
                          0, Qt::AlignHCenter);
    sentLayout->addWidget(centred(QStringLiteral("Check your email"), theme::TextRole::TitleSmall));
    sentLayout->addWidget(m_sentText);
    // The confirmation has its own way back inside the card, besides the text button below the
    // card that stays visible in both states.
    auto* backFromSent = button(QStringLiteral("Back to sign in"));
    sentLayout->addWidget(backFromSent);

    // The order of these two calls fixes the indexes: the form is 0, shown first, and the
    // confirmation is 1, which send() selects by number.
    m_states->addWidget(request);
    m_states->addWidget(sent);

    QLabel* tile = theme::iconLabel(QStringLiteral("lock_reset"),
                                    theme::toneColour(theme::Tone::OnAccent), 34, 64);
    theme::setSurface(tile, theme::Surface::DarkTile);

    auto* title = new PageTitle(this, theme::TextRole::Headline);
    title->setAlignment(Qt::AlignHCenter);
    auto* back = button(QStringLiteral("Back to sign in"), QStringLiteral("text"));
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(tile, 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(centred(QStringLiteral("Enter your account email and we’ll send you a secure "
                                             "reset link."),
                              theme::TextRole::Body, theme::Tone::Secondary));
    layout->addSpacing(8);
    layout->addWidget(card(m_states));
    layout->addWidget(back, 0, Qt::AlignHCenter);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(glassBackdrop(column));

    sendOnPress(m_send, [this] { return send(); });
    submitOnReturn(this, m_send);
    // Both back buttons do the same thing, so one loop connects them to the sign-in path.
    for (QPushButton* toLogin : {backFromSent, back})
        connect(toLogin, &QPushButton::clicked, this, [this] { goTo(this, paths::login); });
}

QString ForgotPasswordPage::errorText() const {
    return m_error->text();
}

void ForgotPasswordPage::setBusy(bool busy) {
    m_busy = busy;
    // The button is disabled while a request runs, so it cannot be clicked for a second one, and
    // its label changes to show the wait. Passing false restores both.
    m_send->setEnabled(!busy);
    m_send->setText(busy ? QStringLiteral("Sending…") : QStringLiteral("Send reset link"));
}

// Packs the page's reactions for submit(): the first callback switches the busy look, the second
// puts a message in the error line. No field is named for that message, since a failed request
// need not be the fault of the address typed.
SubmitFeedback ForgotPasswordPage::feedback() {
    return {[this](bool busy) { setBusy(busy); },
            [this](const QString& message) { showError(m_error, message); }};
}

QCoro::Task<void> ForgotPasswordPage::send() {
    // Trimming lets an address pasted with spaces around it pass as typed, and the same trimmed
    // text is checked, sent and shown in the confirmation.
    const QString email = m_email->text().trimmed();
    if (const QString invalid = accounts::account_rules::recoveryEmailError(email);
        !invalid.isEmpty()) {
        // Naming the field ties the message to it, so the error clears once the user edits the
        // address. No request has been made at this point.
        showError(m_error, invalid, m_email);
        co_return;
    }
    // The address is captured by value and the page is not captured, so the request itself does
    // not depend on the page's widgets.
    PageAction action = [email]() -> QCoro::Task<void> {
        co_await accounts::AuthService().sendPasswordResetEmail(email,
                                                                AppConfig::passwordResetRedirect());
    };
    // Anything but success ends here, so the confirmation below is reached only when submit()
    // returns true.
    if (!co_await submit(this, feedback(), std::move(action)))
        co_return;
    m_sent = true;
    // The sentence is conditional on purpose of the flow: it reads the same whether or not an
    // account exists, so the page does not reveal which addresses are registered.
    m_sentText->setText(QStringLiteral("If an account exists for ") + email +
                        QStringLiteral(", a password reset link has been sent."));
    m_states->setCurrentIndex(1);
}

} // namespace velmora::app
