#include "features/auth/register_page.h"

#include "core/services/auth_service.h"
#include "features/auth/account_form.h"
#include "features/auth/account_rules.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/errors.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

namespace velmora::app {

using namespace account_form;
namespace rules = account_rules;

namespace {

const QString blueGradient = QStringLiteral("stop:0 #1E3A8A, stop:1 #2563EB");

QLabel* text(const QString& content, int pixels, bool bold = false, const QString& colour = {}) {
    auto* label = new QLabel(content);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    return label;
}

QLabel* iconLabel(Glyph glyph, const QColor& colour, int size = 22) {
    auto* label = new QLabel;
    label->setPixmap(icon(glyph, colour).pixmap(size, size));
    label->setFixedSize(size, size);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

// The brand of the top bar; a click on it goes to "/".
class Brand : public QWidget {
public:
    explicit Brand(QWidget* parent = nullptr)
        : QWidget(parent) {
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* tile = new QLabel;
        tile->setFixedSize(42, 42);
        tile->setAlignment(Qt::AlignCenter);
        const QPixmap image(QStringLiteral(":/assets/branding/velmora_app_icon.png"));
        if (image.isNull()) {
            tile->setStyleSheet(QStringLiteral("background: #2563EB; border-radius: 12px;"));
            tile->setPixmap(icon(Glyph::School, Qt::white).pixmap(24, 24));
        } else {
            tile->setStyleSheet(QStringLiteral("background: white; border-radius: 12px;"));
            tile->setPixmap(image.scaled(34, 34, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        layout->addWidget(tile);
        auto* name = text(QStringLiteral("Velmora"), 22);
        QFont font = name->font();
        font.setWeight(QFont::Black);
        name->setFont(font);
        layout->addWidget(name);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()))
            goTo(this, QStringLiteral("/"));
    }
};

QWidget* benefitRow(Glyph glyph, const QString& title, const QString& line) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* tile = new QLabel;
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: rgba(255,255,255,46); border-radius: 12px;"));
    tile->setPixmap(icon(glyph, Qt::white).pixmap(22, 22));
    layout->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(text(title, 15, true, QStringLiteral("white")));
    texts->addWidget(text(line, 13, false, QStringLiteral("rgba(255,255,255,210)")));
    layout->addLayout(texts, 1);
    return row;
}

QWidget* welcomePanel() {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("welcomePanel"));
    panel->setStyleSheet(
        QStringLiteral("#welcomePanel { border-radius: 28px; background: qlineargradient(x1:0, "
                       "y1:0, x2:1, y2:1, %1); }")
            .arg(blueGradient));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    auto* chip = new QFrame;
    chip->setStyleSheet(QStringLiteral("background: rgba(255,255,255,40); border-radius: 14px;"));
    auto* chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(12, 6, 12, 6);
    chipLayout->addWidget(iconLabel(Glyph::School, Qt::white, 18));
    QLabel* chipText =
        text(QStringLiteral("CREATE YOUR SCHOOL ACCOUNT"), 12, true, QStringLiteral("white"));
    chipText->setWordWrap(false);
    chipLayout->addWidget(chipText);
    layout->addWidget(chip, 0, Qt::AlignLeft);
    layout->addWidget(text(QStringLiteral("Start managing your school with Velmora."), 30, true,
                           QStringLiteral("white")));
    layout->addWidget(text(QStringLiteral("Create the administrator account for your school. "
                                          "After registration you can set up your academic year, "
                                          "classes, subjects, teachers and students."),
                           15, false, QStringLiteral("rgba(255,255,255,225)")));
    layout->addWidget(benefitRow(Glyph::Checklist, QStringLiteral("Assessment & marks"),
                                 QStringLiteral("Manage class scores, exams and results in one "
                                                "workflow.")));
    layout->addWidget(benefitRow(Glyph::Badge, QStringLiteral("Report cards"),
                                 QStringLiteral("Generate learner reports from the same academic "
                                                "records.")));
    layout->addWidget(benefitRow(Glyph::Family, QStringLiteral("Teachers & staff"),
                                 QStringLiteral("Invite staff and manage role-based school "
                                                "access.")));
    layout->addWidget(benefitRow(Glyph::Insights, QStringLiteral("School insights"),
                                 QStringLiteral("Use attendance, reports and analytics for quick "
                                                "reference.")));
    layout->addStretch(1);
    return panel;
}

QWidget* introBanner() {
    auto* banner = new QFrame;
    banner->setObjectName(QStringLiteral("introBanner"));
    banner->setStyleSheet(
        QStringLiteral("#introBanner { border-radius: 22px; background: qlineargradient(x1:0, "
                       "y1:0, x2:1, y2:0, %1); }")
            .arg(blueGradient));
    auto* layout = new QVBoxLayout(banner);
    layout->setContentsMargins(22, 20, 22, 20);
    layout->addWidget(
        text(QStringLiteral("Create your Velmora account"), 20, true, QStringLiteral("white")));
    layout->addWidget(text(QStringLiteral("Register your school administrator account, then "
                                          "continue with school setup after signing in."),
                           14, false, QStringLiteral("rgba(255,255,255,225)")));
    return banner;
}

// A tinted box with an icon and a sentence: the error or success message of the card.
QFrame* messageBox(Glyph glyph, const QString& colour, const QString& fill, const QString& border,
                   QLabel** textOut) {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("messageBox"));
    box->setStyleSheet(
        QStringLiteral("#messageBox { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(fill, border));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(iconLabel(glyph, QColor(colour), 20), 0, Qt::AlignTop);
    *textOut = text({}, 14, false, colour);
    layout->addWidget(*textOut, 1);
    box->hide();
    return box;
}

QLabel* fieldLabel(const QString& label) {
    auto* caption = text(label, 13, true);
    caption->setProperty("role", QStringLiteral("fieldLabel"));
    return caption;
}

QLineEdit* labelledField(const QString& label, const QString& hint) {
    auto* edit = new QLineEdit;
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    return edit;
}

void setShown(QLineEdit* field, QAction* eye, bool shown) {
    field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    setEyeShown(eye, shown);
    eye->setToolTip(shown ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
}

} // namespace

RegisterPage::RegisterPage(QWidget* parent)
    : QWidget(parent)
    , m_body(new QWidget)
    , m_welcome(welcomePanel())
    , m_banner(introBanner())
    , m_email(labelledField(QStringLiteral("Administrator email"),
                            QStringLiteral("admin@yourschool.edu.gh")))
    , m_password(labelledField(QStringLiteral("Password"), QStringLiteral("Minimum 8 characters")))
    , m_confirmation(labelledField(QStringLiteral("Confirm password"), {}))
    , m_passwordEye(addEye(m_password))
    , m_confirmationEye(addEye(m_confirmation))
    , m_emailError(errorLine())
    , m_passwordError(errorLine())
    , m_confirmationError(errorLine())
    , m_errorBox(messageBox(Glyph::Error, QStringLiteral("#B42318"), QStringLiteral("#FEF3F2"),
                            QStringLiteral("#FDA29B"), &m_errorText))
    , m_successBox(messageBox(Glyph::Check, QStringLiteral("#067647"), QStringLiteral("#ECFDF3"),
                              QStringLiteral("#ABEFC6"), &m_successText))
    , m_create(button(QStringLiteral("Create account")))
    , m_createRing(busyRing(m_create))
    , m_haveAccount(
          button(QStringLiteral("Already have an account? Sign in"), QStringLiteral("outlined")))
    , m_home(button(QStringLiteral("Back to Velmora homepage"), QStringLiteral("text")))
    , m_topSignIn(button(QStringLiteral("Sign in"), QStringLiteral("text"))) {
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    setShown(m_password, m_passwordEye, false);
    setShown(m_confirmation, m_confirmationEye, false);
    m_create->setStyleSheet(QStringLiteral("background: #0A84FF;"));
    m_createRing->hide();
    auto* ringLayout = new QHBoxLayout(m_create);
    ringLayout->addWidget(m_createRing, 0, Qt::AlignCenter);
    m_haveAccount->setIcon(icon(Glyph::SignIn, QColor(0x0071E3)));

    auto* cardFrame = new QFrame;
    cardFrame->setObjectName(QStringLiteral("registrationCard"));
    cardFrame->setStyleSheet(QStringLiteral(
        "#registrationCard { background: white; border: 1px solid #E4E7EC; border-radius: 28px; }"
        "#registrationCard QLineEdit { background: #F2F4F7; }"));
    auto* cardLayout = new QVBoxLayout(cardFrame);
    cardLayout->setContentsMargins(28, 28, 28, 28);
    cardLayout->setSpacing(10);
    cardLayout->addWidget(text(QStringLiteral("Create administrator account"), 24, true));
    cardLayout->addWidget(
        text(QStringLiteral("Use the email address that will manage your school."), 14, false,
             QStringLiteral("#6E6E73")));
    cardLayout->addSpacing(6);
    const std::array<std::tuple<QString, QLineEdit*, QLabel*>, 3> fields{{
        {QStringLiteral("Administrator email"), m_email, m_emailError},
        {QStringLiteral("Password"), m_password, m_passwordError},
        {QStringLiteral("Confirm password"), m_confirmation, m_confirmationError},
    }};
    for (const auto& [label, edit, error] : fields) {
        cardLayout->addWidget(fieldLabel(label));
        cardLayout->addWidget(edit);
        cardLayout->addWidget(error);
    }
    auto* info = new QHBoxLayout;
    info->addWidget(iconLabel(Glyph::Info, QColor(0x6E6E73), 18), 0, Qt::AlignTop);
    info->addWidget(text(QStringLiteral("After account creation, sign in and complete your school "
                                        "profile and academic structure."),
                         13, false, QStringLiteral("#6E6E73")),
                    1);
    cardLayout->addLayout(info);
    cardLayout->addWidget(m_errorBox);
    cardLayout->addWidget(m_successBox);
    cardLayout->addWidget(m_create);
    cardLayout->addWidget(m_haveAccount);
    cardLayout->addWidget(m_home, 0, Qt::AlignHCenter);

    m_bodyLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->addWidget(m_welcome, 1);
    m_bodyLayout->addWidget(m_banner);
    m_bodyLayout->addWidget(cardFrame, 1);

    auto* topBar = new QHBoxLayout;
    topBar->addWidget(new Brand);
    topBar->addStretch(1);
    topBar->addWidget(m_topSignIn);

    auto* content = new QWidget;
    content->setMaximumWidth(1180);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(24);
    contentLayout->addLayout(topBar);
    contentLayout->addWidget(m_body);
    contentLayout->addStretch(1);

    auto* centre = new QWidget;
    m_outerLayout = new QVBoxLayout(centre);
    m_outerLayout->addWidget(content, 0, Qt::AlignHCenter);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centre);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    applyLayout(false);

    connect(m_email, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, m_confirmation, qOverload<>(&QWidget::setFocus));
    connect(m_confirmation, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            submit();
    });
    connect(m_create, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_passwordEye, &QAction::triggered, this, [this] {
        m_showPassword = !m_showPassword;
        setShown(m_password, m_passwordEye, m_showPassword);
    });
    connect(m_confirmationEye, &QAction::triggered, this, [this] {
        m_showConfirmation = !m_showConfirmation;
        setShown(m_confirmation, m_confirmationEye, m_showConfirmation);
    });
    connect(m_haveAccount, &QPushButton::clicked, this,
            [this] { goTo(this, QStringLiteral("/login")); });
    connect(m_topSignIn, &QPushButton::clicked, this,
            [this] { goTo(this, QStringLiteral("/login")); });
    connect(m_home, &QPushButton::clicked, this, [this] { goTo(this, QStringLiteral("/")); });
}

QString RegisterPage::errorText() const {
    return m_errorText->text();
}

QString RegisterPage::successText() const {
    return m_successText->text();
}

void RegisterPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout(event->size().width() >= wideLayoutWidth);
}

void RegisterPage::applyLayout(bool wide) {
    m_wide = wide;
    m_welcome->setVisible(wide);
    m_banner->setVisible(!wide);
    m_bodyLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_bodyLayout->setSpacing(wide ? 28 : 18);
    if (wide)
        m_outerLayout->setContentsMargins(40, 32, 40, 32);
    else
        m_outerLayout->setContentsMargins(18, 18, 18, 18);
}

bool RegisterPage::validate() {
    const QString emailError = rules::registrationEmailError(m_email->text());
    const QString passwordError = rules::registrationPasswordError(m_password->text());
    const QString confirmationError =
        rules::registrationConfirmationError(m_password->text(), m_confirmation->text());
    showError(m_emailError, emailError);
    showError(m_passwordError, passwordError);
    showError(m_confirmationError, confirmationError);
    return emailError.isEmpty() && passwordError.isEmpty() && confirmationError.isEmpty();
}

void RegisterPage::setBusy(bool busy) {
    m_busy = busy;
    for (QWidget* widget : {static_cast<QWidget*>(m_email), static_cast<QWidget*>(m_password),
                            static_cast<QWidget*>(m_confirmation), static_cast<QWidget*>(m_create),
                            static_cast<QWidget*>(m_haveAccount), static_cast<QWidget*>(m_home),
                            static_cast<QWidget*>(m_topSignIn)})
        widget->setEnabled(!busy);
    m_create->setText(busy ? QString() : QStringLiteral("Create account"));
    m_createRing->setVisible(busy);
}

void RegisterPage::setMessages(const QString& error, const QString& success) {
    m_errorText->setText(error);
    m_errorBox->setVisible(!error.isEmpty());
    m_successText->setText(success);
    m_successBox->setVisible(!success.isEmpty());
}

QCoro::Task<void> RegisterPage::submit() {
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (!validate())
        co_return;
    QPointer<RegisterPage> self(this);
    setBusy(true);
    setMessages({}, {});
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    try {
        AuthService auth(backend::BackendClient::instance());
        co_await auth.registerAccount(email, password);
        if (self)
            setMessages({}, QStringLiteral("Account created successfully. Check your email if "
                                           "confirmation is enabled, then sign in to continue "
                                           "setting up your school."));
    } catch (const backend::VelmoraError& error) {
        if (self)
            setMessages(rules::registrationFailureWording(error.textForm()), {});
    } catch (const std::exception& error) {
        if (self)
            setMessages(rules::registrationFailureWording(QStringLiteral("Exception: ") +
                                                          QString::fromUtf8(error.what())),
                        {});
    }
    if (self)
        setBusy(false);
}

} // namespace velmora::app
