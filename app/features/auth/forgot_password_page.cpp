#include "features/auth/forgot_password_page.h"

#include "core/config/app_config.h"
#include "core/services/auth_service.h"
#include "core/services/friendly_error.h"
#include "features/auth/account_form.h"
#include "features/auth/account_rules.h"
#include "platform/backend/backend_client.h"
#include "widgets/glass_card.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora::app {

using namespace account_form;

namespace {

QLabel* centred(const QString& content, int pixels, bool bold, const QString& colour = {}) {
    auto* label = new QLabel(content);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

} // namespace

ForgotPasswordPage::ForgotPasswordPage(QWidget* parent)
    : QWidget(parent)
    , m_states(new QStackedWidget)
    , m_email(field(QStringLiteral("Email address"), Glyph::Mail))
    , m_error(errorLine())
    , m_send(button(QStringLiteral("Send reset link")))
    , m_sentText(centred({}, 14, false)) {
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    auto* request = new QWidget;
    auto* requestLayout = new QVBoxLayout(request);
    requestLayout->setContentsMargins(0, 0, 0, 0);
    requestLayout->setSpacing(14);
    requestLayout->addWidget(m_email);
    requestLayout->addWidget(m_error);
    requestLayout->addWidget(m_send);

    auto* sent = new QWidget;
    auto* sentLayout = new QVBoxLayout(sent);
    sentLayout->setContentsMargins(0, 0, 0, 0);
    sentLayout->setSpacing(12);
    auto* mailIcon = new QLabel;
    mailIcon->setPixmap(icon(Glyph::MailRead, QColor(0x0071E3)).pixmap(40, 40));
    sentLayout->addWidget(mailIcon, 0, Qt::AlignHCenter);
    sentLayout->addWidget(centred(QStringLiteral("Check your email"), 20, true));
    sentLayout->addWidget(m_sentText);
    auto* backFromSent = button(QStringLiteral("Back to sign in"));
    sentLayout->addWidget(backFromSent);

    m_states->addWidget(request);
    m_states->addWidget(sent);

    auto* tile = new QLabel;
    tile->setFixedSize(64, 64);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: #1D1D1F; border-radius: 19px;"));
    tile->setPixmap(icon(Glyph::LockReset, Qt::white).pixmap(34, 34));

    auto* back = button(QStringLiteral("Back to sign in"), QStringLiteral("text"));
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(tile, 0, Qt::AlignHCenter);
    layout->addWidget(centred(QStringLiteral("Reset your password"), 28, true));
    layout->addWidget(centred(QStringLiteral("Enter your account email and we’ll send you a secure "
                                             "reset link."),
                              14, false, QStringLiteral("#6E6E73")));
    layout->addSpacing(8);
    layout->addWidget(card(m_states));
    layout->addWidget(back, 0, Qt::AlignHCenter);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(glassBackdrop(column));

    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    for (QPushButton* toLogin : {backFromSent, back})
        connect(toLogin, &QPushButton::clicked, this,
                [this] { goTo(this, QStringLiteral("/login")); });
}

QString ForgotPasswordPage::errorText() const {
    return m_error->text();
}

void ForgotPasswordPage::setBusy(bool busy) {
    m_busy = busy;
    m_send->setEnabled(!busy);
    m_send->setText(busy ? QStringLiteral("Sending…") : QStringLiteral("Send reset link"));
}

QCoro::Task<void> ForgotPasswordPage::send() {
    const QString email = m_email->text().trimmed();
    if (const QString invalid = account_rules::recoveryEmailError(email); !invalid.isEmpty()) {
        showError(m_error, invalid);
        co_return;
    }
    QPointer<ForgotPasswordPage> self(this);
    setBusy(true);
    showError(m_error, {});
    try {
        AuthService auth(backend::BackendClient::instance());
        co_await auth.sendPasswordResetEmail(email, AppConfig::passwordResetRedirect());
        if (self) {
            m_sent = true;
            m_sentText->setText(QStringLiteral("If an account exists for ") + email +
                                QStringLiteral(", a password reset link has been sent."));
            m_states->setCurrentIndex(1);
        }
    } catch (const std::exception& error) {
        if (self)
            showError(m_error, FriendlyError::message(error));
    }
    if (self)
        setBusy(false);
}

} // namespace velmora::app
