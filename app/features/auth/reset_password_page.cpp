#include "features/auth/reset_password_page.h"

#include "core/services/auth_service.h"
#include "core/services/friendly_error.h"
#include "core/services/recovery_link_service.h"
#include "features/auth/account_form.h"
#include "features/auth/account_rules.h"
#include "platform/backend/backend_client.h"
#include "widgets/dialog_base.h"
#include "widgets/glass_card.h"

#include <QAction>
#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora::app {

using namespace account_form;

ResetPasswordPage::ResetPasswordPage(std::optional<QString> portalSchoolCode, QWidget* parent)
    : QWidget(parent)
    , m_portalSchoolCode(std::move(portalSchoolCode))
    , m_password(field(QStringLiteral("New password"), Glyph::Lock))
    , m_confirmation(field(QStringLiteral("Confirm new password"), Glyph::Shield))
    , m_eye(addEye(m_password))
    , m_error(errorLine())
    , m_update(button(QStringLiteral("Update password"))) {
    m_password->setEchoMode(QLineEdit::Password);
    m_confirmation->setEchoMode(QLineEdit::Password);

    auto* lockIcon = new QLabel;
    lockIcon->setPixmap(icon(Glyph::LockReset, QColor(0x0071E3)).pixmap(40, 40));
    auto* heading = new QLabel(QStringLiteral("Choose a new password"));
    heading->setAlignment(Qt::AlignHCenter);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(22);
    headingFont.setBold(true);
    heading->setFont(headingFont);

    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(lockIcon, 0, Qt::AlignHCenter);
    layout->addWidget(heading);
    layout->addWidget(m_password);
    layout->addWidget(m_confirmation);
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
    connect(m_update, &QPushButton::clicked, this, [this] { update(); });
    connect(m_confirmation, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            update();
    });
}

QString ResetPasswordPage::errorText() const {
    return m_error->text();
}

void ResetPasswordPage::toggleHidden() {
    m_hidden = !m_hidden;
    const QLineEdit::EchoMode mode = m_hidden ? QLineEdit::Password : QLineEdit::Normal;
    m_password->setEchoMode(mode);
    m_confirmation->setEchoMode(mode);
    setEyeShown(m_eye, !m_hidden);
}

void ResetPasswordPage::setBusy(bool busy) {
    m_busy = busy;
    m_update->setEnabled(!busy);
    m_update->setText(busy ? QStringLiteral("Updating…") : QStringLiteral("Update password"));
}

QCoro::Task<void> ResetPasswordPage::update() {
    const QString password = m_password->text();
    if (const QString invalid = account_rules::newPasswordError(password, m_confirmation->text());
        !invalid.isEmpty()) {
        showError(m_error, invalid);
        co_return;
    }
    QPointer<ResetPasswordPage> self(this);
    setBusy(true);
    showError(m_error, {});
    const std::optional<QString> schoolCode = m_portalSchoolCode;
    try {
        backend::BackendClient& client = backend::BackendClient::instance();
        co_await AuthService(client).updatePassword(password);
        RecoveryLinkService::complete();
        if (schoolCode)
            co_await AuthService(client).signOut();
        if (self) {
            QPointer<DialogBase> dialog = new DialogBase(this, QStringLiteral("Password updated"));
            dialog->setDismissible(false);
            auto* message = new QLabel(QStringLiteral("Your password has been changed "
                                                      "successfully. You can now sign in with "
                                                      "your new password."));
            message->setWordWrap(true);
            dialog->setContent(message);
            dialog->addAction(QStringLiteral("Continue"), true);
            dialog->open();
            co_await qCoro(dialog.data(), &QDialog::finished);
            if (dialog)
                dialog->deleteLater();
        }
        if (self) {
            goTo(this, schoolCode ? QStringLiteral("/portal-login?school=") +
                                        QString::fromLatin1(QUrl::toPercentEncoding(*schoolCode))
                                  : QStringLiteral("/login"));
        }
    } catch (const std::exception& error) {
        if (self)
            showError(m_error, FriendlyError::message(error));
    }
    if (self)
        setBusy(false);
}

} // namespace velmora::app
