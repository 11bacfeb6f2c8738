#include "features/auth/login_page.h"

#include "core/services/auth_service.h"
#include "core/services/friendly_error.h"
#include "features/auth/account_form.h"
#include "platform/backend/backend_client.h"
#include "widgets/glass_card.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using namespace account_form;

namespace {

QWidget* appIconTile() {
    auto* tile = new QLabel;
    tile->setFixedSize(64, 64);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: #1D1D1F; border-radius: 19px;"));
    QPixmap icon(QStringLiteral(":/assets/branding/velmora_app_icon.png"));
    if (!icon.isNull()) {
        QPixmap rounded(64, 64);
        rounded.fill(Qt::transparent);
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 64, 64), 19, 19);
        painter.setClipPath(clip);
        painter.drawPixmap(QRect(0, 0, 64, 64), icon.scaled(64, 64, Qt::KeepAspectRatioByExpanding,
                                                            Qt::SmoothTransformation));
        painter.end();
        tile->setPixmap(rounded);
    }
    return tile;
}

} // namespace

LoginPage::LoginPage(QWidget* parent)
    : QWidget(parent)
    , m_email(field(QStringLiteral("Email address"), Glyph::Mail))
    , m_password(field(QStringLiteral("Password"), Glyph::Lock))
    , m_eye(addEye(m_password))
    , m_error(errorLine())
    , m_signIn(button(QStringLiteral("Sign in")))
    , m_google(button(QStringLiteral("Continue with Google"), QStringLiteral("outlined")))
    , m_forgot(button(QStringLiteral("Forgot password?"), QStringLiteral("text"))) {
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password->setEchoMode(QLineEdit::Password);
    m_google->setIcon(icon(Glyph::Google, QColor(0x0071E3)));
    m_google->setIconSize(QSize(24, 24));

    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(14);
    formLayout->addWidget(m_email);
    formLayout->addWidget(m_password);
    formLayout->addWidget(m_error);
    formLayout->addWidget(m_signIn);
    formLayout->addWidget(m_google);
    formLayout->addWidget(m_forgot, 0, Qt::AlignRight);

    auto* title = new QLabel(QStringLiteral("Welcome back"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(30);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);
    auto* subtitle = new QLabel(QStringLiteral("Sign in to your school workspace."));
    subtitle->setAlignment(Qt::AlignHCenter);
    subtitle->setStyleSheet(QStringLiteral("color: #6E6E73;"));

    auto* portal = button(QStringLiteral("Parent && learner portal"), QStringLiteral("text"));
    portal->setIcon(icon(Glyph::Family, QColor(0x0071E3)));
    auto* registerSchool = button(QStringLiteral("Register a school"), QStringLiteral("text"));
    auto* links = new QHBoxLayout;
    links->addStretch(1);
    links->addWidget(portal);
    links->addWidget(registerSchool);
    links->addStretch(1);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(appIconTile(), 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(8);
    layout->addWidget(card(form));
    layout->addLayout(links);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(glassBackdrop(column));

    connect(m_signIn, &QPushButton::clicked, this, [this] { signIn(); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            signIn();
    });
    connect(m_google, &QPushButton::clicked, this, [this] { signInWithGoogle(); });
    connect(m_eye, &QAction::triggered, this, &LoginPage::toggleHidden);
    connect(m_forgot, &QPushButton::clicked, this,
            [this] { goTo(this, QStringLiteral("/forgot-password")); });
    connect(portal, &QPushButton::clicked, this,
            [this] { goTo(this, QStringLiteral("/portal-login")); });
    connect(registerSchool, &QPushButton::clicked, this,
            [this] { goTo(this, QStringLiteral("/register")); });
}

QString LoginPage::errorText() const {
    return m_error->text();
}

void LoginPage::toggleHidden() {
    m_hidePassword = !m_hidePassword;
    m_password->setEchoMode(m_hidePassword ? QLineEdit::Password : QLineEdit::Normal);
    setEyeShown(m_eye, !m_hidePassword);
}

void LoginPage::setBusy(bool busy) {
    m_busy = busy;
    m_signIn->setText(busy ? QStringLiteral("Signing in…") : QStringLiteral("Sign in"));
    m_signIn->setEnabled(!busy);
    m_google->setEnabled(!busy);
    m_forgot->setEnabled(!busy);
}

void LoginPage::setError(const QString& text) {
    showError(m_error, text);
}

QCoro::Task<void> LoginPage::signIn() {
    QPointer<LoginPage> self(this);
    setBusy(true);
    setError({});
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    try {
        AuthService auth(backend::BackendClient::instance());
        co_await auth.signIn(email, password);
        if (self)
            goTo(this, QStringLiteral("/"));
    } catch (const std::exception& error) {
        if (self)
            setError(FriendlyError::message(error));
    }
    if (self)
        setBusy(false);
}

QCoro::Task<void> LoginPage::signInWithGoogle() {
    QPointer<LoginPage> self(this);
    setBusy(true);
    setError({});
    try {
        AuthService auth(backend::BackendClient::instance());
        const bool signedIn = co_await auth.signInWithGoogle(AuthService::appDeepLink());
        if (self && signedIn)
            goTo(this, QStringLiteral("/"));
    } catch (const std::exception& error) {
        if (self)
            setError(FriendlyError::message(error));
    }
    if (self)
        setBusy(false);
}

} // namespace velmora::app
