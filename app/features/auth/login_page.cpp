/*
 * Builds the sign-in form and runs both ways of signing in. A press on either sign-in button
 * starts a coroutine that wraps the AuthService call in a PageAction and awaits submit() with the
 * callbacks from feedback(), which carry the busy state and the error text back to the widgets. A
 * successful sign-in goes to paths::root. The links to recovery, the portal and registration just
 * navigate and need no coroutine.
 */
#include "app/features/auth/login_page.h"

#include "app/core/accounts/auth_service.h"
#include "app/core/routing/paths.h"
#include "app/features/auth/account_form.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/page_title.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using namespace account_form;

// Members initialise in the header's declaration order, not in the order written here. m_eye must
// stay declared after m_password, because addEye() is given that line edit.
LoginPage::LoginPage(QWidget* parent)
    : QWidget(parent)
    , m_email(field(QStringLiteral("Email address"), QStringLiteral("mail")))
    , m_password(field(QStringLiteral("Password"), QStringLiteral("lock")))
    , m_eye(addEye(m_password))
    , m_error(errorLine())
    , m_signIn(button(QStringLiteral("Sign in")))
    , m_google(button(QStringLiteral("Continue with Google"), QStringLiteral("outlined")))
    , m_forgot(button(QStringLiteral("Forgot password?"), QStringLiteral("text"))) {
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password->setEchoMode(QLineEdit::Password);
    m_google->setIcon(
        theme::icon(QStringLiteral("g_mobiledata"), theme::toneColour(theme::Tone::Accent)));
    m_google->setIconSize(QSize(22, 22));

    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(14);
    formLayout->addWidget(captioned(m_email));
    formLayout->addWidget(captioned(m_password));
    formLayout->addWidget(m_error);
    formLayout->addWidget(m_signIn);
    formLayout->addWidget(m_google);
    formLayout->addWidget(m_forgot, 0, Qt::AlignRight);

    auto* title = new PageTitle(this, theme::TextRole::Display);
    title->setAlignment(Qt::AlignHCenter);
    QLabel* subtitle = theme::label(QStringLiteral("Sign in to your school workspace."),
                                    theme::TextRole::Body, theme::Tone::Secondary);
    subtitle->setAlignment(Qt::AlignHCenter);

    QPushButton* portal = button(QStringLiteral("Parent & learner portal"), QStringLiteral("text"));
    portal->setIcon(
        theme::icon(QStringLiteral("family_restroom"), theme::toneColour(theme::Tone::Accent)));
    QPushButton* registerSchool =
        button(QStringLiteral("Register a school"), QStringLiteral("text"));
    auto* links = new QHBoxLayout;
    links->addStretch(1);
    links->addWidget(portal);
    links->addWidget(registerSchool);
    links->addStretch(1);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(appIconTile(64, 19), 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(8);
    layout->addWidget(card(form));
    layout->addLayout(links);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(glassBackdrop(column));

    // Pressing Return is tied to m_signIn, so it starts the e-mail sign-in and not the Google one.
    sendOnPress(m_signIn, [this] { return signIn(); });
    submitOnReturn(this, m_signIn);
    sendOnPress(m_google, [this] { return signInWithGoogle(); });
    connect(m_eye, &QAction::triggered, this, &LoginPage::toggleHidden);
    connect(m_forgot, &QPushButton::clicked, this, [this] { goTo(this, paths::forgotPassword); });
    connect(portal, &QPushButton::clicked, this, [this] { goTo(this, paths::portalLogin); });
    connect(registerSchool, &QPushButton::clicked, this,
            [this] { goTo(this, paths::registerSchool); });
}

QString LoginPage::errorText() const {
    return m_error->text();
}

// The flag is flipped first and the widgets follow it. It starts as true, so the first press makes
// it false and passes shown = true.
void LoginPage::toggleHidden() {
    m_hidePassword = !m_hidePassword;
    setPasswordShown(m_password, m_eye, !m_hidePassword);
}

// Disables the three buttons of the card but neither text field nor the links below the card.
// Typing during a request does not alter it, since signIn() has already copied both values.
void LoginPage::setBusy(bool busy) {
    m_busy = busy;
    m_signIn->setText(busy ? QStringLiteral("Signing in…") : QStringLiteral("Sign in"));
    m_signIn->setEnabled(!busy);
    m_google->setEnabled(!busy);
    m_forgot->setEnabled(!busy);
}

SubmitFeedback LoginPage::feedback() {
    return {[this](bool busy) { setBusy(busy); },
            [this](const QString& message) { showError(m_error, message); }};
}

// The address is trimmed, but the password goes out exactly as typed, since spaces may belong to
// it. Both are captured by value, so the action does not depend on the line edits.
QCoro::Task<void> LoginPage::signIn() {
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    PageAction action = [email, password]() -> QCoro::Task<void> {
        co_await accounts::AuthService().signIn(email, password);
    };
    if (co_await submit(this, feedback(), std::move(action)))
        goTo(this, paths::root);
}

// signedIn is captured by reference, which works because it lives in this coroutine's frame while
// submit() is awaited. The action must not be kept or run after that.
QCoro::Task<void> LoginPage::signInWithGoogle() {
    bool signedIn = false;
    PageAction action = [&signedIn]() -> QCoro::Task<void> {
        signedIn =
            co_await accounts::AuthService().signInWithGoogle(accounts::AuthService::appDeepLink());
    };
    // Two conditions are needed: submit() tells whether the action went through, signedIn whether
    // Google sign-in reported success. If the call returns false without throwing, the page stays
    // where it is.
    if (co_await submit(this, feedback(), std::move(action)) && signedIn)
        goTo(this, paths::root);
}

} // namespace velmora::app
