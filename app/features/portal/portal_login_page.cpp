/*
 * Signs a parent or learner in and links the account to the access approved by the school whose
 * code was entered. One card switches between three views: the form, a waiting view while access
 * is claimed, and a notice after a password email was requested. signIn() checks the fields, signs
 * in and then calls tryCompleteClaim(), which the session's started signal and an already existing
 * session also reach. The flags m_busy, m_claiming and m_claimAttempted keep those routes from
 * running the same step twice. A successful claim leads on to the portal; a failed one returns to
 * the form with its message.
 */
#include "app/features/portal/portal_login_page.h"

#include "app/core/accounts/auth_service.h"
#include "app/core/common/friendly_error.h"
#include "app/core/config/app_config.h"
#include "app/core/portal/portal_rules.h"
#include "app/core/portal/portal_service.h"
#include "app/core/portal/portal_session.h"
#include "app/core/routing/paths.h"
#include "app/features/auth/account_form.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_submit.h"
#include "platform/base/errors.h"
#include "platform/router/location.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::app {

using namespace account_form;

namespace {

// The values are positions in the layout of m_views, which showView() compares with the index of
// each widget. The constructor must add the views in this same order.
enum View { Form = 0, Opening = 1, Sent = 2 };

QLabel* centred(const QString& content, theme::TextRole role,
                theme::Tone tone = theme::Tone::Normal) {
    QLabel* label = theme::label(content, role, tone);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

// Stacks the widgets in the order given; the layout makes them children of the returned box, which
// then owns them.
QWidget* column(std::initializer_list<QWidget*> widgets, int spacing) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return box;
}

} // namespace

// Members are initialised in the order the class declares them, and m_eye is made from m_password,
// so the password field has to be declared first. The body builds the three views and connects the
// controls after that.
PortalLoginPage::PortalLoginPage(std::optional<QString> error, std::optional<QString> schoolCode,
                                 QWidget* parent)
    : QWidget(parent)
    , m_errorParameter(std::move(error))
    , m_schoolCode(std::move(schoolCode))
    , m_session(new portal::PortalSession(this))
    , m_views(new QWidget)
    , m_code(field(QStringLiteral("School code"), QStringLiteral("school")))
    , m_email(field(QStringLiteral("Registered email address"), QStringLiteral("mail")))
    , m_password(field(QStringLiteral("Password"), QStringLiteral("lock")))
    , m_eye(addEye(m_password))
    , m_error(errorLine())
    , m_signIn(button(QStringLiteral("Sign in")))
    , m_setup(button(QStringLiteral("Set or reset my password"), QStringLiteral("outlined")))
    , m_staff(button(QStringLiteral("School staff sign in"), QStringLiteral("text")))
    , m_sentText(centred({}, theme::TextRole::Body)) {
    m_code->setPlaceholderText(QStringLiteral("0048207316"));
    // This is only a hint to on-screen keyboards and does not change what is typed, so codeInput()
    // converts to upper case itself.
    m_code->setInputMethodHints(Qt::ImhUppercaseOnly);
    m_email->setPlaceholderText(QStringLiteral("parent@example.com"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password->setEchoMode(QLineEdit::Password);
    // A code passed to the page fills the field, which also lets an account that is already signed
    // in go on to the claim without typing.
    if (m_schoolCode && !m_schoolCode->trimmed().isEmpty())
        m_code->setText(m_schoolCode->trimmed().toUpper());
    showError(m_error, m_errorParameter.value_or(QString()));

    QLabel* note = theme::label(QStringLiteral("Use the email registered by your school and your "
                                               "password. New parents receive an account setup "
                                               "invitation from the school."),
                                theme::TextRole::Caption, theme::Tone::Secondary);
    note->setWordWrap(true);
    QWidget* form = column({captioned(m_code), captioned(m_email), captioned(m_password), m_error,
                            m_signIn, m_setup, note},
                           14);

    auto* ring = new QProgressBar;
    // An equal minimum and maximum of 0 makes Qt show a moving busy bar without a value.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setMaximumHeight(6);
    QWidget* opening =
        column({ring, centred(QStringLiteral("Opening your portal…"), theme::TextRole::TitleSmall),
                centred(QStringLiteral("Securely linking your signed-in account to the access "
                                       "approved by your school."),
                        theme::TextRole::Body, theme::Tone::Secondary)},
               12);

    QPushButton* back = button(QStringLiteral("Back to sign in"));
    QWidget* sent =
        column({centred(QStringLiteral("Check your email"), theme::TextRole::TitleSmall),
                m_sentText, back},
               12);
    // The cast relies on column() giving its box a QVBoxLayout. The icon is inserted separately
    // because column() adds its widgets without an alignment, and the icon needs to be centred.
    static_cast<QVBoxLayout*>(sent->layout())
        ->insertWidget(0,
                       theme::iconLabel(QStringLiteral("mark_email_read"),
                                        theme::toneColour(theme::Tone::Accent), 40),
                       0, Qt::AlignHCenter);

    // A layout, not a stack: the card is as tall as the view it shows, never as the tallest.
    auto* views = new QVBoxLayout(m_views);
    views->setContentsMargins(0, 0, 0, 0);
    // The order must stay that of the View values: form 0, opening 1, sent 2.
    for (QWidget* view : {form, opening, sent})
        views->addWidget(view);
    // Needed once the views are in the layout; without it all three would stand under one another.
    showView();

    QLabel* title = centred(QStringLiteral("Parent & Learner Portal"), theme::TextRole::Display);
    QLabel* subtitle = centred(QStringLiteral("Securely view school-approved learner information."),
                               theme::TextRole::Body, theme::Tone::Secondary);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(appIconTile(64, 19), 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(8);
    layout->addWidget(card(m_views));
    layout->addWidget(m_staff, 0, Qt::AlignHCenter);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(glassBackdrop(page, 470));

    sendOnPress(m_signIn, [this] { return signIn(); });
    submitOnReturn(form, m_signIn);
    sendOnPress(m_setup, [this] { return sendPasswordSetup(); });
    connect(m_eye, &QAction::triggered, this, &PortalLoginPage::toggleHidden);
    // Leaves the notice by clearing its flag first, since showView() chooses by the flags. The
    // typed code and email stay in their fields.
    connect(back, &QPushButton::clicked, this, [this] {
        m_sent = false;
        showError(m_error, {});
        showView();
    });
    connect(m_staff, &QPushButton::clicked, this, [this] { goTo(this, paths::login); });
    // Signing in through the form can lead here as well as to the call at the end of signIn();
    // tryCompleteClaim() lets only one of them start the claim.
    connect(m_session, &portal::PortalSession::started, this, [this] { tryCompleteClaim(); });
    // An account that is already signed in, with a school code known, is claimed at once.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, after the constructor has returned, so the claim and its
        // change of page do not start on a half-built page. With this as context, the call is
        // dropped if the page is deleted first.
        if (m_session->exists())
            tryCompleteClaim();
    });
}

// isHidden() tells whether the line itself was hidden, so the message can also be read while the
// page is not on screen, where isVisible() would be false.
QString PortalLoginPage::errorText() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

// The form the claim uses: " ab12 " becomes "AB12". Blank input becomes an empty string, which
// callers treat as no code.
QString PortalLoginPage::codeInput() const {
    return m_code->text().trimmed().toUpper();
}

void PortalLoginPage::toggleHidden() {
    m_hidePassword = !m_hidePassword;
    setPasswordShown(m_password, m_eye, !m_hidePassword);
}

// Called through feedback() at the start and end of a submission. Besides disabling the buttons it
// sets m_busy, which signIn() and sendPasswordSetup() test before they begin.
void PortalLoginPage::setBusy(bool busy) {
    m_busy = busy;
    m_signIn->setText(busy ? QStringLiteral("Signing in…") : QStringLiteral("Sign in"));
    m_signIn->setEnabled(!busy);
    m_setup->setEnabled(!busy);
    m_staff->setEnabled(!busy);
}

// A running claim takes precedence over the sent notice, and the notice over the form. Each change
// of m_claiming or m_sent needs a call to this method before it can be seen.
void PortalLoginPage::showView() {
    const int shown = m_claiming ? Opening : m_sent ? Sent : Form;
    for (int index = 0; index < m_views->layout()->count(); ++index)
        m_views->layout()->itemAt(index)->widget()->setVisible(index == shown);
}

// A failure is shown in its own words, not in the shared wording.
SubmitFeedback PortalLoginPage::feedback() {
    return {[this](bool busy) { setBusy(busy); },
            [this](const QString& message) { showError(m_error, message); },
            [](const std::exception& error) { return FriendlyError::ownWords(error); }};
}

// The checks stop at the first field that fails and show one message for it, without sending
// anything. Only after a successful sign-in does the claim follow.
QCoro::Task<void> PortalLoginPage::signIn() {
    if (m_busy)
        co_return;
    const QString code = codeInput();
    const QString email = m_email->text().trimmed().toLower();
    // Taken exactly as typed, unlike the code and the email, because spaces can be part of a
    // password.
    const QString password = m_password->text();
    if (code.isEmpty()) {
        showError(m_error, QStringLiteral("Enter your school code."));
        co_return;
    }
    if (email.isEmpty() || !email.contains(QLatin1Char('@'))) {
        showError(m_error, QStringLiteral("Enter the email address registered by the school."));
        co_return;
    }
    if (password.isEmpty()) {
        showError(m_error, QStringLiteral("Enter your password."));
        co_return;
    }
    // Cleared before the sign-in, because the session may report its start while that is still
    // running. Clearing it afterwards could allow a second claim for the same sign-in.
    m_claimAttempted = false;
    // The values are copied into the action, so later changes in the fields do not alter what is
    // sent.
    PageAction action = [email, password]() -> QCoro::Task<void> {
        co_await accounts::AuthService().signIn(email, password);
    };
    if (!co_await submit(this, feedback(), std::move(action)))
        co_return;
    co_await tryCompleteClaim();
}

// Does nothing while a claim is running, after one was attempted, without a session or without a
// code. A missing code does not count as an attempt, so a later call with a code can still go
// through.
QCoro::Task<void> PortalLoginPage::tryCompleteClaim() {
    const QString code = codeInput();
    if (m_claiming || m_claimAttempted || !m_session->exists() || code.isEmpty())
        co_return;
    // Set before the wait, so that another caller arriving in the meantime turns back at the check
    // above.
    m_claimAttempted = true;
    co_await claim(code);
}

// The code is taken by value, as a reference might no longer be valid once the coroutine resumes.
// The waiting view stays up until the outcome is known.
QCoro::Task<void> PortalLoginPage::claim(QString code) {
    if (m_claiming)
        co_return;
    // Becomes null if the page is deleted during the wait; it is tested before any member is
    // touched again.
    QPointer<PortalLoginPage> self(this);
    m_claiming = true;
    showView();
    const std::optional<QString> email = m_session->email();
    PageAction action = [code, email]() -> QCoro::Task<void> {
        const std::optional<QJsonObject> access =
            co_await portal::PortalService().claimedAccess(code);
        // Finding no access is not an error of the service, so it is thrown here to make submit()
        // treat it as a failure. The sentence then reaches the error line in its own words through
        // feedback().
        if (!access)
            throw FormatError(portal::noAccessSentence(email, code));
    };
    const bool claimed = co_await submit(this, feedback(), std::move(action));
    if (!self)
        co_return;
    m_claiming = false;
    if (claimed) {
        // The code goes along as the school parameter, so the portal opens for the school just
        // claimed. showView() is not called on this path, and the waiting view remains until the
        // page changes.
        goTo(this, router::Location(QString(paths::portal), {{QStringLiteral("school"), code}})
                       .toString());
        co_return;
    }
    // Both flags are cleared before showView(): the form must appear for the message to be seen,
    // and a new attempt must be possible.
    m_sent = false;
    m_claimAttempted = false;
    showView();
}

QCoro::Task<void> PortalLoginPage::sendPasswordSetup() {
    if (m_busy)
        co_return;
    const QString code = m_code->text().trimmed();
    // The address is kept as typed for the notice, while the lower-case copy is used for sending.
    const QString typed = m_email->text().trimmed();
    const QString email = typed.toLower();
    if (code.isEmpty() || !email.contains(QLatin1Char('@'))) {
        showError(m_error, QStringLiteral("Enter your school code and registered email."));
        co_return;
    }
    PageAction action = [email, code]() -> QCoro::Task<void> {
        co_await accounts::AuthService().sendPasswordResetEmail(
            email, AppConfig::passwordResetRedirect(code));
    };
    if (!co_await submit(this, feedback(), std::move(action)))
        co_return;
    // Reached only when the request went through; after a failure the form stays with its message.
    // The notice is worded to hold whether or not an account exists for the address.
    m_sent = true;
    m_sentText->setText(QStringLiteral("If an account exists for ") + typed +
                        QStringLiteral(", a password setup email will arrive. Open it once to "
                                       "choose your password. Afterward, sign in here with your "
                                       "email and password."));
    showView();
}

} // namespace velmora::app
