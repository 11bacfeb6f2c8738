/*
 * Turns a handful of member flags into one of three views (loading, unavailable or invitation) and
 * runs the coroutines that check an invitation and accept it. The flows change members and then
 * call refresh(), which derives what is on screen from them. start() validates first and goes
 * straight on to completeWithSession() when the signed-in address matches; otherwise the page
 * waits for the Google or the password choice. Both ways of accepting end in leaveAfterSuccess(),
 * which leaves for the root path. The page may be destroyed during a wait, so a flow that needs
 * members afterwards checks a QPointer to itself first.
 */
#include "app/features/auth/teacher_invitation_page.h"

#include "app/core/accounts/account_rules.h"
#include "app/core/accounts/teacher_invitation_service.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/shared_client.h"
#include "app/core/routing/paths.h"
#include "app/features/auth/account_form.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/page_title.h"
#include "platform/base/errors.h"

#include <QAction>
#include <QCheckBox>
#include <QCoroTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <chrono>

namespace velmora::app {

using namespace account_form;
using theme::Surface;
using theme::TextRole;
using theme::Tone;

namespace {

// Shared by start(), where it fills the unavailable view, and checkPasswordForm(), where it
// appears in the error box.
const QString kIncomplete = QStringLiteral("Invitation link is incomplete.");

// A missing value shows as a dash, so that its tile doesn't look unfinished.
QString shownValue(const QString& value) {
    return value.isEmpty() ? QStringLiteral("—") : value;
}

// The match is exact, and everything else, an absent or empty role included, reads "Teacher". The
// role tile therefore has a text even before a record arrives, where the other tiles show a dash.
QString roleName(const QString& role) {
    return role == QLatin1String("class_teacher") ? QStringLiteral("Class Teacher")
                                                  : QStringLiteral("Teacher");
}

// One line of the invitation: an icon, a small grey label and the value, which it returns.
QWidget* infoTile(const QString& iconName, const QString& caption, QLabel** valueOut) {
    auto* tile = new QWidget;
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(theme::iconLabel(iconName, theme::toneColour(Tone::Accent), 20, 36));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(theme::label(caption, TextRole::Caption, Tone::Secondary));
    *valueOut = theme::label(QString(), TextRole::Subtitle);
    // A long address must not widen the card beyond a narrow window.
    (*valueOut)->setMinimumWidth(1);
    texts->addWidget(*valueOut);
    row->addLayout(texts, 1);
    return tile;
}

// The alignment given to the layout centres a part as a widget but not the lines of text inside
// it, so labels need their own alignment as well. The parts become children of the returned view.
QWidget* centredView(std::initializer_list<QWidget*> parts) {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(12);
    for (QWidget* part : parts) {
        if (auto* text = qobject_cast<QLabel*>(part))
            text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(part, 0, Qt::AlignHCenter);
    }
    return view;
}

// The caption is added after the first pass of the loop, which gives line, "OR", line. Equal
// stretch on both lines keeps the word in the middle at any width.
QWidget* orDivider() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    for (int side = 0; side < 2; ++side) {
        auto* line = new QFrame;
        line->setFixedHeight(1);
        theme::setSurface(line, Surface::Divider);
        layout->addWidget(line, 1);
        if (side == 0)
            layout->addWidget(
                theme::label(QStringLiteral("OR"), TextRole::Caption, Tone::Secondary));
    }
    return row;
}

// Puts a busy ring in the middle of a button, hidden until the button is busy.
QWidget* ringInside(QPushButton* button, Tone tone) {
    // The ring shares the button's area with its caption, so refresh() empties the caption of
    // m_accept while the ring shows.
    QWidget* ring = busyRing(button, tone);
    ring->hide();
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ring, 0, Qt::AlignCenter);
    return ring;
}

} // namespace

// Both link values are trimmed here, once, so a value made of spaces counts as missing in the
// isEmpty() checks of the flows.
TeacherInvitationPage::TeacherInvitationPage(QString invitationId, QString token, QWidget* parent)
    : QWidget(parent)
    , m_invitationId(invitationId.trimmed())
    , m_token(token.trimmed())
    , m_views(new QStackedWidget) {
    QWidget* ring = busyRing(nullptr, Tone::Accent);
    ring->setFixedSize(32, 32);
    m_loadingView = centredView(
        {ring, theme::label(QStringLiteral("Checking your invitation"), TextRole::Heading),
         theme::label(QStringLiteral("Please wait while we verify your invitation."),
                      TextRole::Body, Tone::Secondary)});

    m_unavailableText = theme::label(QString(), TextRole::Body, Tone::Secondary);
    QPushButton* toLogin = button(QStringLiteral("Return to login"));
    m_errorView = centredView(
        {theme::iconLabel(QStringLiteral("link_off"), theme::toneColour(Tone::Error), 48),
         theme::label(QStringLiteral("Invitation unavailable"), TextRole::Title), m_unavailableText,
         toLogin});
    m_invitationView = buildInvitationView();

    m_views->addWidget(m_loadingView);
    m_views->addWidget(m_errorView);
    m_views->addWidget(m_invitationView);
    auto* title = new PageTitle(this, TextRole::Headline);
    title->setAlignment(Qt::AlignHCenter);
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    columnLayout->addWidget(title);
    columnLayout->addWidget(card(m_views));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(glassBackdrop(column, 520));

    connect(toLogin, &QPushButton::clicked, this, [this] { goTo(this, paths::login); });
    // Without a shared client there are no sign-in events to follow. With one, the outcome of a
    // Google sign-in reaches the page through these two signals, not through the coroutine that
    // opened it. The events object is a child of the page and goes with it.
    if (hasSharedClient()) {
        auto* events = new accounts::SignInEvents(this);
        connect(events, &accounts::SignInEvents::signedIn, this,
                &TeacherInvitationPage::onSignedIn);
        connect(events, &accounts::SignInEvents::failed, this,
                &TeacherInvitationPage::onSignInFailed);
    }
    // refresh() uses widgets of all three views, so they must exist by now. start() comes last
    // because a QCoro task runs at once up to its first wait: with an incomplete link it finishes
    // inside this constructor. Dropping the returned task doesn't cancel it.
    refresh();
    start();
}

// Creates the widgets that refresh() later fills, so captions that depend on state start empty
// here. It must run once, before the first refresh(). The value labels of the four tiles come back
// through infoTile()'s out parameter.
QWidget* TeacherInvitationPage::buildInvitationView() {
    m_errorBox = messageBox(QStringLiteral("error"), Tone::Error, Surface::ErrorBox, &m_errorText);
    m_successBox = messageBox(QStringLiteral("check_circle"), Tone::Success, Surface::SuccessBox,
                              &m_successText);
    m_google = button(QString(), QStringLiteral("outlined"));
    m_google->setIcon(theme::icon(QStringLiteral("login"), theme::toneColour(Tone::Accent)));
    m_googleRing = busyRing(nullptr, Tone::Accent);
    m_passwordOption = button(QString(), QStringLiteral("outlined"));
    m_existing = checkBox(QStringLiteral("I already have a Velmora account"));
    m_password = field(QStringLiteral("Password"), QStringLiteral("lock"));
    m_passwordEye = addEye(m_password);
    m_confirmation = field(QStringLiteral("Confirm password"), QStringLiteral("lock"));
    m_confirmationEye = addEye(m_confirmation);
    m_accept = theme::button(QString(), theme::ButtonStyle::Bright);
    m_acceptRing = ringInside(m_accept, Tone::OnAccent);

    auto* googleRow = new QWidget;
    auto* googleLayout = new QHBoxLayout(googleRow);
    googleLayout->setContentsMargins(0, 0, 0, 0);
    googleLayout->addWidget(m_google, 1);
    googleLayout->addWidget(m_googleRing);

    m_passwordPart = new QWidget;
    auto* passwordLayout = new QVBoxLayout(m_passwordPart);
    passwordLayout->setContentsMargins(0, 4, 0, 0);
    passwordLayout->setSpacing(12);
    passwordLayout->addWidget(m_existing, 0, Qt::AlignLeft);
    passwordLayout->addWidget(captioned(m_password));
    m_confirmationBlock = captioned(m_confirmation);
    passwordLayout->addWidget(m_confirmationBlock);
    passwordLayout->addWidget(m_accept);

    QLabel* heading = theme::label(QStringLiteral("Teacher Invitation"), TextRole::Title);
    heading->setAlignment(Qt::AlignHCenter);
    QLabel* lead = theme::label(QStringLiteral("You have been invited to join this school."),
                                TextRole::Body, Tone::Secondary);
    lead->setAlignment(Qt::AlignHCenter);

    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(appIconTile(64, 32), 0, Qt::AlignHCenter);
    layout->addWidget(heading);
    layout->addWidget(lead);
    layout->addSpacing(4);
    layout->addWidget(infoTile(QStringLiteral("person"), QStringLiteral("Name"), &m_name));
    layout->addWidget(infoTile(QStringLiteral("mail"), QStringLiteral("Email"), &m_email));
    layout->addWidget(infoTile(QStringLiteral("school"), QStringLiteral("School"), &m_school));
    layout->addWidget(infoTile(QStringLiteral("badge"), QStringLiteral("Role"), &m_role));
    layout->addWidget(m_errorBox);
    layout->addWidget(m_successBox);
    layout->addWidget(googleRow);
    layout->addWidget(orDivider());
    layout->addWidget(m_passwordOption);
    layout->addWidget(m_passwordPart);

    sendOnPress(m_google, [this] { return continueWithGoogle(); });
    // The form is only hidden or shown, never rebuilt, so typed passwords survive the toggle. The
    // error is cleared because it may concern the way of accepting that was just left.
    connect(m_passwordOption, &QPushButton::clicked, this, [this] {
        m_passwordForm = !m_passwordForm;
        m_error.clear();
        refresh();
    });
    // m_existingAccount follows the box and steers three things: whether the confirmation is
    // shown, the caption of the accept button, and which case the password check and
    // service.accept() are given.
    connect(m_existing, &QCheckBox::toggled, this, [this](bool checked) {
        m_existingAccount = checked;
        m_error.clear();
        refresh();
    });
    connect(m_passwordEye, &QAction::triggered, this, [this] {
        m_hidePassword = !m_hidePassword;
        refresh();
    });
    connect(m_confirmationEye, &QAction::triggered, this, [this] {
        m_hideConfirmation = !m_hideConfirmation;
        refresh();
    });
    sendOnPress(m_accept, [this] { return acceptWithPassword(); });
    submitOnReturn(m_passwordPart, m_accept);
    return view;
}

// Safe to repeat after any change of state, since it sets each property from the members and not
// from what was shown before. Loading wins over a missing record, and a missing record means the
// unavailable view. m_record is never cleared once set, so later failures appear in the error box
// with the invitation still in sight.
void TeacherInvitationPage::refresh() {
    QWidget* current = m_loading ? m_loadingView : !m_record ? m_errorView : m_invitationView;
    // The card takes the height of the view shown, not of the tallest one.
    for (QWidget* view : {m_loadingView, m_errorView, m_invitationView}) {
        // A stacked widget's size hint is the largest among its pages, and a page with the Ignored
        // policy adds nothing to it.
        const QSizePolicy::Policy policy =
            view == current ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        view->setSizePolicy(policy, policy);
    }
    m_views->setCurrentWidget(current);
    // One m_error serves both the unavailable view and the error box; the view on screen decides
    // which of them is seen.
    m_unavailableText->setText(m_error);

    // With no record an empty object stands in, so the lookups need no checks: an absent key gives
    // an empty string. A record whose "school" is null, for example, yields an empty object, then
    // an empty name, then a dash.
    const QJsonObject record = m_record.value_or(QJsonObject());
    const auto text = [&record](const char* key) {
        return record.value(QLatin1String(key)).toString();
    };
    m_name->setText(shownValue(text("full_name")));
    m_email->setText(shownValue(text("email")));
    m_school->setText(shownValue(record.value(QStringLiteral("school"))
                                     .toObject()
                                     .value(QStringLiteral("name"))
                                     .toString()));
    m_role->setText(roleName(text("role")));

    m_errorText->setText(m_error);
    m_errorBox->setVisible(!m_error.isEmpty());
    m_successText->setText(m_success);
    m_successBox->setVisible(!m_success.isEmpty());

    // Either flow disables the controls of both, so a password acceptance can't be started from
    // its button while a Google one runs, or the other way round.
    const bool idle = !m_googleBusy && !m_accepting;
    m_google->setText(m_googleBusy ? QStringLiteral("Connecting to Google...")
                                   : QStringLiteral("Continue with Google"));
    m_googleRing->setVisible(m_googleBusy);
    m_google->setEnabled(idle);
    m_passwordOption->setText(m_passwordForm ? QStringLiteral("Hide password option")
                                             : QStringLiteral("Continue with a password"));
    m_passwordOption->setEnabled(idle);
    m_passwordPart->setVisible(m_passwordForm);
    m_existing->setEnabled(idle);
    m_confirmationBlock->setVisible(!m_existingAccount);
    setPasswordShown(m_password, m_passwordEye, !m_hidePassword);
    setPasswordShown(m_confirmation, m_confirmationEye, !m_hideConfirmation);
    // The caption is empty while accepting, to leave room for the ring; otherwise it names what
    // the press will do for the chosen kind of account.
    m_accept->setText(m_accepting         ? QString()
                      : m_existingAccount ? QStringLiteral("Sign in and accept invitation")
                                          : QStringLiteral("Create Teacher Account"));
    m_acceptRing->setVisible(m_accepting);
    m_accept->setEnabled(idle);
}

// Redraws at once, so callers lower their busy flag before calling it; otherwise the page would
// show the error with its controls still disabled.
void TeacherInvitationPage::fail(const std::exception& error) {
    m_error = FriendlyError::message(error);
    refresh();
}

// Case and surrounding spaces don't count. An empty address is refused up front, since it would
// otherwise equal the empty text read from a record without an "email".
bool TeacherInvitationPage::matchesInvitedEmail(const QString& email) const {
    if (!m_record || email.trimmed().isEmpty())
        return false;
    return email.trimmed().toLower() ==
           m_record->value(QStringLiteral("email")).toString().trimmed().toLower();
}

QCoro::Task<void> TeacherInvitationPage::start() {
    // m_loading starts out true, so this exit has to clear it, or the page would stay on the
    // loading view and never show the error.
    if (m_invitationId.isEmpty() || m_token.isEmpty()) {
        m_loading = false;
        m_error = kIncomplete;
        refresh();
        co_return;
    }
    QPointer<TeacherInvitationPage> self(this);
    co_await validate();
    // validate() reports its own failures and doesn't throw them on, so a missing record is how a
    // failed check is recognised here. self is tested first because m_record belongs to a page
    // that may be gone.
    if (!self || !m_record)
        co_return;
    // An account already signed in with the invited address completes at once; any other
    // account chooses a way to accept like a signed-out visitor.
    const std::optional<QString> signedIn = accounts::TeacherInvitationService().signedInEmail();
    if (signedIn && matchesInvitedEmail(*signedIn))
        co_await completeWithSession();
}

// Ends in one of two states: m_record set, or m_error set with no record. m_loading is cleared in
// both, but only after self is checked, as the page can be closed while the server answers.
QCoro::Task<void> TeacherInvitationPage::validate() {
    QPointer<TeacherInvitationPage> self(this);
    m_loading = true;
    m_error.clear();
    refresh();
    try {
        accounts::TeacherInvitationService service;
        const QJsonObject record = co_await service.validate(m_invitationId, m_token);
        if (!self)
            co_return;
        m_record = record;
        m_loading = false;
        refresh();
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_loading = false;
        fail(error);
    }
}

// When the service returns normally, m_googleBusy stays set: the sign-in has been opened, not
// finished. The result arrives later as a signal, and onSignInFailed() or the end of
// completeWithSession() clears the flag. Only a failure to open it is handled here.
QCoro::Task<void> TeacherInvitationPage::continueWithGoogle() {
    if (m_invitationId.isEmpty() || m_token.isEmpty()) {
        m_error = QStringLiteral(
            "Invitation link is incomplete. Please use the invitation link from your email again.");
        refresh();
        co_return;
    }
    QPointer<TeacherInvitationPage> self(this);
    m_googleBusy = true;
    m_error.clear();
    refresh();
    try {
        accounts::TeacherInvitationService service;
        co_await service.openGoogleSignIn(m_invitationId, m_token);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_googleBusy = false;
        fail(error);
    }
}

// The m_accepting test keeps a sign-in event that arrives during acceptWithPassword() from
// starting a second acceptance through the session. An event before the record has loaded is
// passed over too; start() looks at the session itself once validation is done.
void TeacherInvitationPage::onSignedIn(const QString& email) {
    if (m_record && !m_accepting && matchesInvitedEmail(email))
        completeWithSession();
}

// The Google sign-in that came back failed: the page says so and offers its ways again.
void TeacherInvitationPage::onSignInFailed() {
    m_error = QStringLiteral("Sign-in could not complete. Please try again.");
    m_googleBusy = false;
    refresh();
}

// Both start() and onSignedIn() can lead here for the same sign-in. m_completing turns the second
// call away while the request runs, and m_success does so once it has succeeded. After a failure
// neither is set, so another attempt is possible.
QCoro::Task<void> TeacherInvitationPage::completeWithSession() {
    if (m_completing || !m_success.isEmpty())
        co_return;
    accounts::TeacherInvitationService service;
    // The page may come here with m_googleBusy still set by continueWithGoogle(), so the early
    // exits below clear it; without that the buttons would stay disabled.
    if (!service.signedInEmail()) {
        m_error = QStringLiteral("Google sign-in was not completed. Please try again.");
        m_googleBusy = false;
        refresh();
        co_return;
    }
    if (m_invitationId.isEmpty() || m_token.isEmpty()) {
        m_error = QStringLiteral("Invitation information was lost during Google sign-in. Please "
                                 "open the original invitation link again.");
        m_googleBusy = false;
        refresh();
        co_return;
    }
    QPointer<TeacherInvitationPage> self(this);
    m_googleBusy = true;
    m_error.clear();
    // No wait lies between the test at the top and this line, so two calls can't both pass the
    // test.
    m_completing = true;
    refresh();
    try {
        co_await service.acceptWithSession(m_invitationId, m_token);
        if (!self)
            co_return;
        // leaveAfterSuccess() sets m_success before its first wait, so no event can slip in
        // between dropping m_completing and the guard that takes over from it.
        m_googleBusy = false;
        m_completing = false;
        const QString done = QStringLiteral("Your teacher account has been created successfully.");
        co_await leaveAfterSuccess(done);
        co_return;
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_googleBusy = false;
        m_completing = false;
        fail(error);
    }
}

// Returns the first problem found, or an empty string when the form may be sent. It changes
// nothing; the caller shows the text. Password problems are reported ahead of an incomplete link.
QString TeacherInvitationPage::checkPasswordForm() const {
    if (const QString invalid = accounts::account_rules::invitationPasswordError(
            m_password->text(), m_confirmation->text(), m_existingAccount);
        !invalid.isEmpty())
        return invalid;
    if (m_invitationId.isEmpty() || m_token.isEmpty())
        return kIncomplete;
    return {};
}

QCoro::Task<void> TeacherInvitationPage::acceptWithPassword() {
    if (const QString invalid = checkPasswordForm(); !invalid.isEmpty()) {
        m_error = invalid;
        refresh();
        co_return;
    }
    QPointer<TeacherInvitationPage> self(this);
    // Copied before the first wait, as refresh() doesn't disable the password fields: accept() and
    // signIn() must use the same password even if the user types meanwhile.
    const QString password = m_password->text();
    const bool existing = m_existingAccount;
    const QString email =
        m_record.value_or(QJsonObject()).value(QStringLiteral("email")).toString().trimmed();
    m_accepting = true;
    m_error.clear();
    refresh();
    try {
        accounts::TeacherInvitationService service;
        // Accepting comes before signing in, because a new teacher has no account to sign in to
        // until then. Both calls use only local copies, so the sign-in still follows if the page
        // closes in between; self is checked just before members are used again.
        co_await service.accept(m_invitationId, m_token, password, existing);
        if (email.isEmpty())
            throw FormatError(QStringLiteral("The invitation email could not be determined."));
        co_await service.signIn(email, password);
        if (!self)
            co_return;
        m_accepting = false;
        const QString done = QStringLiteral("Your teacher access is ready.");
        co_await leaveAfterSuccess(done);
        co_return;
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_accepting = false;
        fail(error);
    }
}

// text is taken by value, so the coroutine keeps its own copy across the wait. m_success is never
// cleared afterwards, which also stops completeWithSession() from accepting again.
QCoro::Task<void> TeacherInvitationPage::leaveAfterSuccess(QString text) {
    QPointer<TeacherInvitationPage> self(this);
    m_success = text;
    refresh();
    const std::chrono::milliseconds delay(successDelayMs);
    co_await QCoro::sleepFor(delay);
    // The page may be closed during the 700 ms pause, and then there is nothing to navigate from.
    if (self)
        goTo(this, paths::root);
}

} // namespace velmora::app
