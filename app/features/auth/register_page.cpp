/*
 * Shows the registration form for a school administrator and sends it to AuthService. Pressing the
 * button or Return runs submit(), which checks the fields, performs the call through app::submit()
 * and reports through feedback(), whose callbacks lead to setBusy() and setMessages(). Field
 * mistakes appear under their fields, while server failures and the success note appear in boxes
 * within the card. Separately, resizeEvent() drives applyLayout(), which switches between a
 * welcome panel beside the form and a short banner above it.
 */
#include "app/features/auth/register_page.h"

#include "app/core/accounts/account_rules.h"
#include "app/core/accounts/auth_service.h"
#include "app/core/routing/paths.h"
#include "app/features/auth/account_form.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/page_title.h"
#include "app/widgets/velmora_logo.h"
#include "platform/base/errors.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>

namespace velmora::app {

using namespace account_form;
namespace rules = accounts::account_rules;
using theme::Surface;
using theme::TextRole;
using theme::Tone;

namespace {

// Takes the colour from the theme's hero tone, so the icons match the labels that use
// Tone::OnHero.
QColor white() {
    return theme::toneColour(Tone::OnHero);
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
        // A missing or unreadable image file gives a null pixmap, not an error. The tile then
        // falls back to the school icon on a banner surface, so the brand keeps its size and
        // place.
        const QPixmap image(VelmoraLogo::iconPath());
        if (image.isNull()) {
            tile->setPixmap(theme::icon(QStringLiteral("school"), white()).pixmap(24, 24));
            theme::setSurface(tile, Surface::HeroBanner);
        } else {
            // The image is scaled to fit within 34 by 34 and keeps its proportions, which leaves
            // at least 4 pixels on each side of the 42 pixel tile.
            tile->setPixmap(image.scaled(34, 34, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            theme::setSurface(tile, Surface::LightTile);
        }
        layout->addWidget(tile);
        QLabel* name =
            theme::label(QStringLiteral("Velmora"), TextRole::Title, Tone::Normal, false);
        QFont font = name->font();
        font.setWeight(QFont::Black);
        name->setFont(font);
        layout->addWidget(name);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The position is relative to this widget, so releasing the mouse after dragging off the
        // brand does not navigate.
        if (rect().contains(event->position().toPoint()))
            goTo(this, paths::root);
    }
};

// The text column has the stretch and takes the remaining width, while the icon tile keeps its
// size and stays at the top when the line wraps.
QWidget* benefitRow(const QString& iconName, const QString& title, const QString& line) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* tile = theme::iconLabel(iconName, white(), 22, 40);
    theme::setSurface(tile, Surface::HeroTile);
    layout->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(title, TextRole::BodyStrong, Tone::OnHero));
    texts->addWidget(theme::label(line, TextRole::BodySmall, Tone::OnHeroMuted));
    layout->addLayout(texts, 1);
    return row;
}

// The panel for the wide layout. It is built once along with the banner, and applyLayout() shows
// one of the two.
QWidget* welcomePanel() {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("welcomePanel"));
    theme::setSurface(panel, Surface::Hero);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    auto* chip = new QFrame;
    theme::setSurface(chip, Surface::HeroChip);
    auto* chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(12, 6, 12, 6);
    chipLayout->addWidget(theme::iconLabel(QStringLiteral("school"), white(), 18));
    chipLayout->addWidget(theme::label(QStringLiteral("CREATE YOUR SCHOOL ACCOUNT"),
                                       TextRole::Caption, Tone::OnHero, false));
    layout->addWidget(chip, 0, Qt::AlignLeft);
    layout->addWidget(theme::label(QStringLiteral("Start managing your school with Velmora."),
                                   TextRole::Display, Tone::OnHero));
    layout->addWidget(theme::label(QStringLiteral("Create the administrator account for your "
                                                  "school. After registration you can set up "
                                                  "your academic year, classes, subjects, "
                                                  "teachers and students."),
                                   TextRole::Lead, Tone::OnHeroMuted));
    layout->addWidget(benefitRow(QStringLiteral("checklist"), QStringLiteral("Assessment & marks"),
                                 QStringLiteral("Manage class scores, exams and results in one "
                                                "workflow.")));
    layout->addWidget(benefitRow(QStringLiteral("badge"), QStringLiteral("Report cards"),
                                 QStringLiteral("Generate learner reports from the same academic "
                                                "records.")));
    layout->addWidget(benefitRow(QStringLiteral("groups"), QStringLiteral("Teachers & staff"),
                                 QStringLiteral("Invite staff and manage role-based school "
                                                "access.")));
    layout->addWidget(benefitRow(QStringLiteral("insights"), QStringLiteral("School insights"),
                                 QStringLiteral("Use attendance, reports and analytics for quick "
                                                "reference.")));
    // Takes up spare height, so the texts stay together at the top when the form card beside the
    // panel is taller.
    layout->addStretch(1);
    return panel;
}

// The narrow counterpart of the welcome panel, without the benefit rows, so that the form is not
// pushed far down.
QWidget* introBanner() {
    auto* banner = new QFrame;
    banner->setObjectName(QStringLiteral("introBanner"));
    theme::setSurface(banner, Surface::HeroBanner);
    auto* layout = new QVBoxLayout(banner);
    layout->setContentsMargins(22, 20, 22, 20);
    layout->addWidget(theme::label(QStringLiteral("Create your Velmora account"),
                                   TextRole::TitleSmall, Tone::OnHero));
    layout->addWidget(theme::label(QStringLiteral("Register your school administrator account, "
                                                  "then continue with school setup after "
                                                  "signing in."),
                                   TextRole::Body, Tone::OnHeroMuted));
    return banner;
}

// The label and the placeholder are separate: the label goes to field(), and captioned() later
// wraps the edit for display. An empty hint, as for the confirmation, leaves no placeholder.
QLineEdit* hintedField(const QString& label, const QString& hint) {
    QLineEdit* edit = field(label);
    edit->setPlaceholderText(hint);
    return edit;
}

// Use this rather than setPasswordShown() on this page, so that the tooltip keeps up. The tooltip
// names what the next press does: with shown = true it reads "Hide password".
void setShown(QLineEdit* edit, QAction* eye, bool shown) {
    setPasswordShown(edit, eye, shown);
    eye->setToolTip(shown ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
}

} // namespace

// Several initialisers take members as arguments: the eyes need their line edits and the ring
// needs m_create. Members initialise in declaration order, so those must be declared first. The
// two message boxes also receive the addresses of the label pointers that setMessages(),
// errorText() and successText() use.
RegisterPage::RegisterPage(QWidget* parent)
    : QWidget(parent)
    , m_body(new QWidget)
    , m_welcome(welcomePanel())
    , m_banner(introBanner())
    , m_email(hintedField(QStringLiteral("Administrator email"),
                          QStringLiteral("admin@yourschool.edu.gh")))
    , m_password(hintedField(QStringLiteral("Password"), QStringLiteral("Minimum 8 characters")))
    , m_confirmation(hintedField(QStringLiteral("Confirm password"), {}))
    , m_passwordEye(addEye(m_password))
    , m_confirmationEye(addEye(m_confirmation))
    , m_emailError(errorLine())
    , m_passwordError(errorLine())
    , m_confirmationError(errorLine())
    , m_errorBox(messageBox(QStringLiteral("error"), Tone::Error, Surface::ErrorBox, &m_errorText))
    , m_successBox(messageBox(QStringLiteral("check_circle"), Tone::Success, Surface::SuccessBox,
                              &m_successText))
    , m_create(theme::button(QStringLiteral("Create account"), theme::ButtonStyle::Bright))
    , m_createRing(busyRing(m_create))
    , m_haveAccount(
          button(QStringLiteral("Already have an account? Sign in"), QStringLiteral("outlined")))
    , m_home(button(QStringLiteral("Back to Velmora homepage"), QStringLiteral("text")))
    , m_topSignIn(button(QStringLiteral("Sign in"), QStringLiteral("text"))) {
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Goes through setShown() so that the masking and the tooltip agree before the first press.
    setShown(m_password, m_passwordEye, false);
    setShown(m_confirmation, m_confirmationEye, false);
    m_createRing->hide();
    // A layout on the button itself centres the ring over it. The button's text is not part of
    // this layout, which is why setBusy() empties the text while the ring is visible.
    auto* ringLayout = new QHBoxLayout(m_create);
    ringLayout->addWidget(m_createRing, 0, Qt::AlignCenter);
    m_haveAccount->setIcon(theme::icon(QStringLiteral("login"), theme::toneColour(Tone::Accent)));

    auto* cardFrame = new QFrame;
    cardFrame->setObjectName(QStringLiteral("registrationCard"));
    theme::setSurface(cardFrame, Surface::Card);
    auto* cardLayout = new QVBoxLayout(cardFrame);
    cardLayout->setContentsMargins(28, 28, 28, 28);
    cardLayout->setSpacing(10);
    cardLayout->addWidget(new PageTitle(this, TextRole::PageTitle));
    cardLayout->addWidget(
        theme::label(QStringLiteral("Use the email address that will manage your school."),
                     TextRole::Body, Tone::Secondary));
    cardLayout->addSpacing(6);
    // Puts each error line directly below its own field, in the order e-mail, password,
    // confirmation.
    for (const auto& [edit, error] :
         {std::pair{m_email, m_emailError}, std::pair{m_password, m_passwordError},
          std::pair{m_confirmation, m_confirmationError}}) {
        cardLayout->addWidget(captioned(edit));
        cardLayout->addWidget(error);
    }
    auto* info = new QHBoxLayout;
    info->addWidget(
        theme::iconLabel(QStringLiteral("info"), theme::toneColour(Tone::Secondary), 18), 0,
        Qt::AlignTop);
    info->addWidget(theme::label(QStringLiteral("After account creation, sign in and complete "
                                                "your school profile and academic structure."),
                                 TextRole::BodySmall, Tone::Secondary),
                    1);
    cardLayout->addLayout(info);
    cardLayout->addWidget(m_errorBox);
    cardLayout->addWidget(m_successBox);
    cardLayout->addWidget(m_create);
    cardLayout->addWidget(m_haveAccount);
    cardLayout->addWidget(m_home, 0, Qt::AlignHCenter);

    // A plain QBoxLayout is used because its direction can be changed later, so applyLayout() can
    // rearrange the same widgets without rebuilding them.
    m_bodyLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The panel and the card have equal stretch. Side by side at the full 1180 pixels with a gap
    // of 28, each gets about 576. The banner has no stretch and takes no room while hidden.
    m_bodyLayout->addWidget(m_welcome, 1);
    m_bodyLayout->addWidget(m_banner);
    m_bodyLayout->addWidget(cardFrame, 1);

    auto* topBar = new QHBoxLayout;
    topBar->addWidget(new Brand);
    topBar->addStretch(1);
    topBar->addWidget(m_topSignIn);

    auto* content = new QWidget;
    content->setMaximumWidth(1180);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(24);
    contentLayout->addLayout(topBar);
    contentLayout->addWidget(m_body);

    // Centred by stretches rather than an alignment, so that wrapped texts get the height they
    // need at the width the column really has.
    auto* centre = new QWidget;
    m_outerLayout = new QVBoxLayout(centre);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The weights 1, 100 and 1 give the content nearly all the width until it reaches its maximum
    // of 1180, after which the sides share the rest. In a row of 1600 pixels, 210 remain on each
    // side.
    row->addWidget(content, 100);
    row->addStretch(1);
    m_outerLayout->addLayout(row);
    m_outerLayout->addStretch(1);
    auto* scroll = new KeptScrollArea(centre, KeptScrollArea::Scrolls::BothWays);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // Gives the page a definite layout before its first resize event, with one of the two
    // introductions hidden. resizeEvent() then chooses by the real width.
    applyLayout(false);

    submitOnReturn(this, m_create);
    // Inside the class this name means RegisterPage::submit(), not the free function that it
    // calls.
    sendOnPress(m_create, [this] { return submit(); });
    // Each eye has its own flag, so one password can be shown while the other stays masked.
    connect(m_passwordEye, &QAction::triggered, this, [this] {
        m_showPassword = !m_showPassword;
        setShown(m_password, m_passwordEye, m_showPassword);
    });
    connect(m_confirmationEye, &QAction::triggered, this, [this] {
        m_showConfirmation = !m_showConfirmation;
        setShown(m_confirmation, m_confirmationEye, m_showConfirmation);
    });
    connect(m_haveAccount, &QPushButton::clicked, this, [this] { goTo(this, paths::login); });
    connect(m_topSignIn, &QPushButton::clicked, this, [this] { goTo(this, paths::login); });
    connect(m_home, &QPushButton::clicked, this, [this] { goTo(this, paths::root); });
}

QString RegisterPage::errorText() const {
    return m_errorText->text();
}

QString RegisterPage::successText() const {
    return m_successText->text();
}

// The width of the page itself decides, not that of the screen. A width of exactly wideLayoutWidth
// counts as wide.
void RegisterPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout(event->size().width() >= wideLayoutWidth);
}

// Sets every property that differs between the two layouts, so it can be called repeatedly and in
// either direction without leaving traces of the other.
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

// All three rules are evaluated before the results are combined, so the user sees every mistake at
// once and not just the first.
bool RegisterPage::validate() {
    const QString emailError = rules::registrationEmailError(m_email->text());
    const QString passwordError = rules::registrationPasswordError(m_password->text());
    const QString confirmationError =
        rules::registrationConfirmationError(m_password->text(), m_confirmation->text());
    // A valid field passes an empty message, so the same three calls also clear what an earlier
    // attempt left behind.
    showError(m_emailError, emailError, m_email);
    showError(m_passwordError, passwordError, m_password);
    showError(m_confirmationError, confirmationError, m_confirmation);
    return emailError.isEmpty() && passwordError.isEmpty() && confirmationError.isEmpty();
}

// Locks the fields and the ways off the page that sit in the form and the top bar, so the values
// on screen stay those being sent. The eyes are not listed separately, as they belong to their
// line edits.
void RegisterPage::setBusy(bool busy) {
    m_busy = busy;
    // The casts give the list a single element type, which a braced list of different widget
    // pointers would not have.
    for (QWidget* widget : {static_cast<QWidget*>(m_email), static_cast<QWidget*>(m_password),
                            static_cast<QWidget*>(m_confirmation), static_cast<QWidget*>(m_create),
                            static_cast<QWidget*>(m_haveAccount), static_cast<QWidget*>(m_home),
                            static_cast<QWidget*>(m_topSignIn)})
        widget->setEnabled(!busy);
    // The text gives way to the ring and is restored afterwards, so this label must match the one
    // set in the constructor.
    m_create->setText(busy ? QString() : QStringLiteral("Create account"));
    m_createRing->setVisible(busy);
}

// Sets both boxes together, and an empty string hides its box. Passing one message therefore
// removes the other, so an old failure cannot stay beside a success.
void RegisterPage::setMessages(const QString& error, const QString& success) {
    m_errorText->setText(error);
    m_errorBox->setVisible(!error.isEmpty());
    // A failure that speaks of a field goes as soon as the user changes that field.
    const rules::RegistrationField spokenOf = rules::registrationFailureField(error);
    // The field is worked out from the displayed wording, not from the exception, so changed
    // wordings must remain recognisable to registrationFailureField(). A failure about neither
    // field passes nullptr, which ties the box to no field.
    hideWhenChanged(m_errorBox, spokenOf == rules::RegistrationField::Email      ? m_email
                                : spokenOf == rules::RegistrationField::Password ? m_password
                                                                                 : nullptr);
    m_successText->setText(success);
    m_successBox->setVisible(!success.isEmpty());
}

// Unlike the login page, this supplies a third callback that turns an exception into text. The
// message callback passes an empty success text, so reporting an error also hides the success box.
SubmitFeedback RegisterPage::feedback() {
    return {[this](bool busy) { setBusy(busy); },
            [this](const QString& message) { setMessages(message, {}); },
            // The page words sign-up failures itself.
            [](const std::exception& error) {
                // The pointer form of dynamic_cast yields null for other exception types instead
                // of throwing. Those are given as "Exception: " plus what(), so a
                // std::runtime_error("timeout") is looked up as "Exception: timeout".
                const auto* known = dynamic_cast<const VelmoraError*>(&error);
                return rules::registrationFailureWording(
                    known ? known->textForm()
                          : QStringLiteral("Exception: ") + QString::fromUtf8(error.what()));
            }};
}

// Validates and sends the form. A form that fails validation ends here, before the busy state is
// set and before any request is made.
QCoro::Task<void> RegisterPage::submit() {
    // focusWidget() is null when no child of the page has the focus, hence the test.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (!validate())
        co_return;
    // The values are copied out of the widgets before the action is made, and the lambda captures
    // them by value. The address loses surrounding spaces; the password is left as typed.
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    PageAction action = [email, password]() -> QCoro::Task<void> {
        co_await accounts::AuthService().registerAccount(email, password);
    };
    // The app:: prefix is required, because the member function of the same name hides the free
    // one. After success the page stays open and shows a note instead of navigating, since the
    // user still has to sign in and may have to confirm the address first.
    if (co_await app::submit(this, feedback(), std::move(action)))
        setMessages({}, QStringLiteral("Account created successfully. Check your email if "
                                       "confirmation is enabled, then sign in to continue "
                                       "setting up your school."));
}

} // namespace velmora::app
