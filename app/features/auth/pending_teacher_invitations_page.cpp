/*
 * Loads the account's invitations from TeacherInvitationService, turns each into a card and
 * carries out the answer given on it. Each action is a coroutine with the same course:
 * setLoading(true), clear the error, await the service, then show a failure or navigate, and
 * setLoading(false) if the page still exists. Since the page may be destroyed during a wait, each
 * one holds a QPointer to it and tests that before touching members again. m_invitations and
 * m_acceptButtons run in parallel by index and have to be rebuilt together.
 */
#include "app/features/auth/pending_teacher_invitations_page.h"

#include "app/core/accounts/teacher_invitation_service.h"
#include "app/core/common/friendly_error.h"
#include "app/core/routing/paths.h"
#include "app/features/auth/account_form.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using theme::Surface;
using theme::TextRole;
using theme::Tone;

namespace {

// A missing key or a value that is not a string gives an empty string, so a card with incomplete
// data is still built, with gaps in its text.
QString field(const QJsonObject& row, const char* key) {
    return row.value(QLatin1String(key)).toString();
}

// This state alone decides which of the two cards a row gets, and whether the explanation is
// placed above it.
bool isWaitingSeat(const QJsonObject& row) {
    return field(row, "state") == QLatin1String("waiting_seat");
}

} // namespace

PendingTeacherInvitationsPage::PendingTeacherInvitationsPage(QWidget* parent)
    : TitledPage(parent, Style::Account)
    , m_progress(new QProgressBar)
    , m_error(theme::label(QString(), TextRole::Body, Tone::Error))
    , m_empty(theme::label(QStringLiteral("No pending invitation was found. Ask your school "
                                          "administrator to check the invited email."),
                           TextRole::Body, Tone::Secondary))
    , m_cards(new QVBoxLayout)
    , m_refresh(
          account_form::button(QStringLiteral("Refresh invitation"), QStringLiteral("outlined")))
    , m_signOut(account_form::button(QStringLiteral("Sign out to use another email"),
                                     QStringLiteral("text"))) {
    // A range from 0 to 0 makes QProgressBar show a moving busy indicator instead of a percentage,
    // as the length of a request is unknown.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_error->hide();
    m_empty->hide();
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(12);

    body()->setSpacing(14);
    body()->addWidget(theme::label(QStringLiteral("You have signed in. Complete your teacher "
                                                  "invitation to enter the school workspace."),
                                   TextRole::Body, Tone::Secondary));
    body()->addWidget(m_progress);
    body()->addWidget(m_error);
    body()->addWidget(m_empty);
    body()->addLayout(m_cards);
    body()->addWidget(m_refresh);
    body()->addWidget(m_signOut);

    sendOnPress(m_refresh, [this] { return load(); });
    sendOnPress(m_signOut, [this] { return signOut(); });
    // A QCoro task starts running at once, so load() executes up to its first suspension inside
    // this constructor. It uses the progress bar, labels and buttons, and therefore has to come
    // after they are set up.
    load();
}

// Any state not listed, including an empty one, gets the confirmation line. The text does not
// decide whether the invitation can be accepted; setLoading() takes that from can_accept.
QString PendingTeacherInvitationsPage::stateLine(const QString& state) {
    if (state == QLatin1String("verify_email"))
        return QStringLiteral("Verify your email, then sign in again to accept.");
    if (state == QLatin1String("expired"))
        return QStringLiteral(
            "This invitation expired. Ask your school administrator to resend it.");
    if (state == QLatin1String("school_unavailable"))
        return QStringLiteral("This school is unavailable. Contact its administrator.");
    return QStringLiteral("Confirm below to join this school with your signed-in account.");
}

// Besides switching the progress bar, this recomputes what may be pressed, so it must also run
// after the cards are rebuilt. The empty notice waits until loading is over, so it does not appear
// while the answer is still open.
void PendingTeacherInvitationsPage::setLoading(bool loading) {
    m_loading = loading;
    m_progress->setVisible(loading);
    m_refresh->setEnabled(!loading);
    m_signOut->setEnabled(!loading);
    m_empty->setVisible(!loading && m_invitations.isEmpty());
    // Button i belongs to invitation i. This holds because both card builders append exactly one
    // accept button, and showInvitations() walks m_invitations in order.
    for (int i = 0; i < m_acceptButtons.size(); ++i) {
        // Only a JSON true enables the button. A missing can_accept, a null, the number 1 or the
        // string "true" all leave it disabled.
        const QJsonValue canAccept = m_invitations.at(i).value(QStringLiteral("can_accept"));
        m_acceptButtons.at(i)->setEnabled(!loading && canAccept == QJsonValue(true));
    }
    // Declining does not depend on can_accept, so a seat that cannot be accepted can still be
    // given up.
    for (QPushButton* decline : std::as_const(m_declineButtons))
        decline->setEnabled(!loading);
}

// An empty text clears and hides the line, which is how the actions remove an earlier failure
// before they start.
void PendingTeacherInvitationsPage::showError(const QString& text) {
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// Builds the card of an ordinary invitation and registers its button in m_acceptButtons. It must
// be called once per invitation and in list order, or the buttons would be enabled by another
// row's can_accept.
QWidget* PendingTeacherInvitationsPage::invitationCard(const QJsonObject& invitation) {
    auto* card = new QFrame;
    theme::setSurface(card, Surface::Card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(6);
    layout->addWidget(theme::label(field(invitation, "school_name"), TextRole::Title));
    layout->addWidget(
        theme::label(QStringLiteral("School code: ") + field(invitation, "school_code"),
                     TextRole::Body, Tone::Secondary));
    layout->addWidget(theme::label(field(invitation, "full_name") + QStringLiteral(" · ") +
                                   field(invitation, "role")));
    layout->addWidget(
        theme::label(stateLine(field(invitation, "state")), TextRole::BodySmall, Tone::Secondary));
    QPushButton* acceptButton = theme::button(QStringLiteral("Review and accept invitation"));
    layout->addSpacing(4);
    layout->addWidget(acceptButton);
    m_acceptButtons.append(acceptButton);
    // The lambda holds its own copy of the invitation, so the button does not depend on
    // m_invitations, which a refresh replaces.
    sendOnPress(acceptButton, [this, invitation] { return accept(invitation); });
    return card;
}

// The card for a seat already given to this account, with two answers instead of one. Its "Accept"
// button joins m_acceptButtons too, which keeps the index pairing intact, while "Decline" goes
// into a list of its own.
QWidget* PendingTeacherInvitationsPage::waitingSeatCard(const QJsonObject& seat) {
    auto* card = new QFrame;
    theme::setSurface(card, Surface::Card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(6);
    layout->addWidget(theme::label(field(seat, "school_name"), TextRole::Title));
    layout->addWidget(theme::label(QStringLiteral("School code: ") + field(seat, "school_code"),
                                   TextRole::Body, Tone::Secondary));
    layout->addWidget(
        theme::label(field(seat, "full_name") + QStringLiteral(" · ") + field(seat, "role")));
    QPushButton* keep = theme::button(QStringLiteral("Accept"));
    QPushButton* decline =
        account_form::button(QStringLiteral("Decline"), QStringLiteral("outlined"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(keep, 1);
    buttons->addWidget(decline, 1);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    m_acceptButtons.append(keep);
    m_declineButtons.append(decline);
    sendOnPress(keep, [this, seat] { return answerSeat(seat, true); });
    sendOnPress(decline, [this, seat] { return answerSeat(seat, false); });
    return card;
}

// Rebuilds the card area from m_invitations. The caller must follow it with setLoading(), because
// new buttons start enabled whatever can_accept says.
void PendingTeacherInvitationsPage::showInvitations() {
    // takeAt() hands the layout item over to the caller, so it is deleted here. The widget is not
    // owned by the item and is released separately, through the event loop.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* card = item->widget())
            card->deleteLater();
        delete item;
    }
    // The old pointers refer to widgets that are about to be deleted, so both lists are emptied
    // before the builders append to them.
    m_acceptButtons.clear();
    m_declineButtons.clear();
    for (const QJsonObject& invitation : std::as_const(m_invitations)) {
        // The explanation is an extra item in the layout, so a card's position there is not its
        // invitation's index. One waiting seat and one invitation give three layout items but two
        // accept buttons.
        if (isWaitingSeat(invitation))
            m_cards->addWidget(theme::label(
                QStringLiteral("A school seat waits for your answer. The school gave your email "
                               "address this seat through an invitation link that someone else "
                               "could also open, before you confirmed the address. Accept to keep "
                               "the seat as it was, or decline to leave the school; the school "
                               "keeps its records either way."),
                TextRole::Body, Tone::Secondary));
        m_cards->addWidget(isWaitingSeat(invitation) ? waitingSeatCard(invitation)
                                                     : invitationCard(invitation));
    }
}

// Used for the first fill and for the refresh button. Cards from an earlier load stay visible but
// disabled until the answer arrives.
QCoro::Task<void> PendingTeacherInvitationsPage::load() {
    QPointer<PendingTeacherInvitationsPage> self(this);
    setLoading(true);
    showError(QString());
    try {
        accounts::TeacherInvitationService service;
        const QList<QJsonObject> invitations = co_await service.myInvitations();
        if (!self)
            co_return;
        // The list and the cards change with no suspension between them, so setLoading() cannot
        // run while one is new and the other old.
        m_invitations = invitations;
        showInvitations();
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        // m_invitations is left alone on failure, so the result of the last successful load
        // remains below the error.
        showError(FriendlyError::message(error));
    }
    // Reached after success and failure alike. It applies can_accept to the new buttons and
    // decides about the empty notice.
    setLoading(false);
}

// The invitation is taken by value because a coroutine keeps its parameters in its frame. A
// reference could dangle once the cards are rebuilt or the page is gone.
QCoro::Task<void> PendingTeacherInvitationsPage::accept(QJsonObject invitation) {
    QPointer<PendingTeacherInvitationsPage> self(this);
    // For example, school "Hilltop", code "HT1" and role "teacher" give "Join Hilltop (HT1) as
    // teacher?".
    const QString question = QStringLiteral("Join ") + field(invitation, "school_name") +
                             QStringLiteral(" (") + field(invitation, "school_code") +
                             QStringLiteral(") as ") + field(invitation, "role") +
                             QStringLiteral("?");
    const QString title = QStringLiteral("Accept teacher invitation?");
    const QString confirmText = QStringLiteral("Accept invitation");
    // Joining a school is not taken back from here: Return gives "Cancel".
    const bool confirmed = co_await DialogBase::ask(this, title, question, confirmText);
    // The page can disappear while the dialog is open, so consent alone is not enough. The loading
    // state starts after this check, and cancelling leaves the page as it was.
    if (!confirmed || !self)
        co_return;
    setLoading(true);
    showError(QString());
    try {
        accounts::TeacherInvitationService service;
        const QString invitationId = field(invitation, "id");
        co_await service.acceptMine(invitationId);
        if (!self)
            co_return;
        // Navigation may destroy this page, hence the second test of self before setLoading() is
        // reached.
        account_form::goTo(this, paths::dashboard);
        if (!self)
            co_return;
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        showError(FriendlyError::message(error));
    }
    setLoading(false);
}

// Keeping the seat is sent at once, while declining asks first. The seat object serves to word
// that question; the service receives just the yes or no.
QCoro::Task<void> PendingTeacherInvitationsPage::answerSeat(QJsonObject seat, bool keep) {
    QPointer<PendingTeacherInvitationsPage> self(this);
    if (!keep) {
        const QString question =
            QStringLiteral("Leave ") + field(seat, "school_name") + QStringLiteral(" (") +
            field(seat, "school_code") +
            QStringLiteral(")? The school keeps its records, and you can join another school.");
        // Leaving is not taken back from here: Return gives "Cancel".
        const bool confirmed = co_await DialogBase::ask(this, QStringLiteral("Decline this seat?"),
                                                        question, QStringLiteral("Decline seat"));
        if (!confirmed || !self)
            co_return;
    }
    setLoading(true);
    showError(QString());
    try {
        accounts::TeacherInvitationService service;
        co_await service.answerWaitingSeat(keep);
        if (!self)
            co_return;
        account_form::goTo(this, paths::dashboard);
        if (!self)
            co_return;
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        showError(FriendlyError::message(error));
    }
    setLoading(false);
}

// Ends the session before going to the login page. If that fails, the user stays here with the
// error and can try again.
QCoro::Task<void> PendingTeacherInvitationsPage::signOut() {
    QPointer<PendingTeacherInvitationsPage> self(this);
    setLoading(true);
    showError(QString());
    try {
        accounts::TeacherInvitationService service;
        co_await service.endSession();
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        showError(FriendlyError::message(error));
        // The failure path resets the loading state and returns here, so that the navigation below
        // is reached only after the session has ended.
        setLoading(false);
        co_return;
    }
    if (!self)
        co_return;
    account_form::goTo(this, paths::login);
    if (self)
        setLoading(false);
}

} // namespace velmora::app
