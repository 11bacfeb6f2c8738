/*
 * Takes a new password twice, changes the account's password and then leads the person to a
 * sign-in page. update() checks the pair, runs the change through submit(), and waits for a
 * confirmation dialog to close before it moves on. An optional school code, given at construction,
 * decides the ending: with one, the account is also signed out and the portal login opens for that
 * school; without one, the ordinary login opens.
 */
#include "app/features/auth/reset_password_page.h"

#include "app/core/accounts/account_rules.h"
#include "app/core/accounts/auth_service.h"
#include "app/core/app/recovery_link_service.h"
#include "app/core/routing/paths.h"
#include "app/features/auth/account_form.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/page_title.h"
#include "platform/router/location.h"

#include <QAction>
#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using namespace account_form;

// Members are initialised in the order the class declares them, not the order written here.
// addEye() receives m_password, so that field has to stay declared before m_eye.
ResetPasswordPage::ResetPasswordPage(std::optional<QString> portalSchoolCode, QWidget* parent)
    : QWidget(parent)
    , m_portalSchoolCode(std::move(portalSchoolCode))
    , m_password(field(QStringLiteral("New password"), QStringLiteral("lock")))
    , m_confirmation(field(QStringLiteral("Confirm new password"), QStringLiteral("shield")))
    , m_eye(addEye(m_password))
    , m_error(errorLine())
    , m_update(button(QStringLiteral("Update password"))) {
    m_password->setEchoMode(QLineEdit::Password);
    m_confirmation->setEchoMode(QLineEdit::Password);

    auto* heading = new PageTitle(this, theme::TextRole::Title);
    heading->setAlignment(Qt::AlignHCenter);

    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(
        theme::iconLabel(QStringLiteral("lock_reset"), theme::toneColour(theme::Tone::Accent), 40),
        0, Qt::AlignHCenter);
    layout->addWidget(heading);
    layout->addWidget(captioned(m_password));
    layout->addWidget(captioned(m_confirmation));
    layout->addWidget(m_error);
    layout->addWidget(m_update);

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(card(inner));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(glassBackdrop(column));

    connect(m_eye, &QAction::triggered, this, &ResetPasswordPage::toggleHidden);
    sendOnPress(m_update, [this] { return update(); });
    submitOnReturn(this, m_update);
}

QString ResetPasswordPage::errorText() const {
    return m_error->text();
}

// One flag drives both fields. m_hidden starts true, so the first press makes it false and shows
// the password; the confirmation then copies whatever echo mode the first field ended up with,
// which keeps the two alike with a single eye.
void ResetPasswordPage::toggleHidden() {
    m_hidden = !m_hidden;
    setPasswordShown(m_password, m_eye, !m_hidden);
    m_confirmation->setEchoMode(m_password->echoMode());
}

void ResetPasswordPage::setBusy(bool busy) {
    m_busy = busy;
    m_update->setEnabled(!busy);
    m_update->setText(busy ? QStringLiteral("Updating…") : QStringLiteral("Update password"));
}

SubmitFeedback ResetPasswordPage::feedback() {
    return {[this](bool busy) { setBusy(busy); },
            [this](const QString& message) { showError(m_error, message); }};
}

QCoro::Task<void> ResetPasswordPage::update() {
    // Taken as typed, without trimming: a space at either end is part of the password.
    const QString password = m_password->text();
    if (const QString invalid =
            accounts::account_rules::newPasswordError(password, m_confirmation->text());
        !invalid.isEmpty()) {
        showError(m_error, invalid);
        co_return;
    }
    // The request and the final move both read this copy, so neither needs the page's member after
    // an await.
    const std::optional<QString> schoolCode = m_portalSchoolCode;
    // The order matters. If updatePassword() throws, neither complete() nor signOut() runs, so the
    // recovery is not marked complete for a password that was not changed.
    PageAction action = [password, schoolCode]() -> QCoro::Task<void> {
        accounts::AuthService auth;
        co_await auth.updatePassword(password);
        app::RecoveryLinkService::complete();
        if (schoolCode)
            co_await auth.signOut();
    };
    if (!co_await submit(this, feedback(), std::move(action)))
        co_return;
    QPointer<ResetPasswordPage> self(this);
    QPointer<DialogBase> dialog = new DialogBase(this, QStringLiteral("Password updated"));
    dialog->setDismissible(false);
    dialog->setContent(theme::label(QStringLiteral("Your password has been changed successfully. "
                                                   "You can now sign in with your new password.")));
    dialog->addAction(QStringLiteral("Continue"), true);
    dialog->open();
    // The coroutine resumes once the dialog is finished. Both pointers are tested afterwards,
    // since the dialog or the page may be deleted during the wait, and deleteLater() is used
    // because the dialog may still be in the middle of emitting the signal.
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    if (!self)
        co_return;
    // For a school code "ABC1" the target is the portal login with school set to "ABC1". The test
    // is whether a code is present, not whether it has any text.
    goTo(this, schoolCode
                   ? router::Location(paths::portalLogin, {{QStringLiteral("school"), *schoolCode}})
                         .toString()
                   : QString(paths::login));
}

} // namespace velmora::app
