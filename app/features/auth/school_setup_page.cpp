#include "features/auth/school_setup_page.h"

#include "core/services/auth_service.h"
#include "core/services/friendly_error.h"
#include "features/auth/account_form.h"
#include "features/auth/account_rules.h"
#include "platform/backend/backend_client.h"
#include "widgets/velmora_logo.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

using namespace account_form;
namespace rules = account_rules;

namespace {

enum Field { Name, Code, Admin, Phone, Email, Region, District };

struct SetupField {
    const char* label;
    Qt::InputMethodHints hints;
    QString (*check)(const QString&);
};

const std::array<SetupField, SchoolSetupPage::fieldCount> setupFields{{
    {"School name", Qt::ImhNone, &rules::requiredError},
    {"School code (unique)", Qt::ImhNone, &rules::schoolCodeError},
    {"Administrator name", Qt::ImhNone, &rules::requiredError},
    {"School / administrator phone", Qt::ImhDialableCharactersOnly, &rules::phoneError},
    {"School email (optional)", Qt::ImhEmailCharactersOnly, &rules::schoolEmailError},
    {"Region", Qt::ImhNone, &rules::requiredError},
    {"District", Qt::ImhNone, &rules::requiredError},
}};

} // namespace

SchoolSetupPage::SchoolSetupPage(QWidget* parent)
    : QWidget(parent)
    , m_error(new QLabel)
    , m_create(button(QStringLiteral("Create school")))
    , m_signOut(button(QStringLiteral("Sign out"), QStringLiteral("text"))) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* logo = new QLabel;
    if (const QPixmap icon(VelmoraLogo::iconPath()); !icon.isNull())
        logo->setPixmap(icon.scaledToHeight(80, Qt::SmoothTransformation));
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto* title = new QLabel(QStringLiteral("Set up your school"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(28);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addSpacing(20);
    for (int i = 0; i < fieldCount; ++i) {
        const QString label = QString::fromUtf8(setupFields[i].label);
        auto* caption = new QLabel(label);
        caption->setProperty("role", QStringLiteral("fieldLabel"));
        m_fields[i] = new QLineEdit;
        m_fields[i]->setAccessibleName(label);
        m_fields[i]->setInputMethodHints(setupFields[i].hints);
        m_fieldErrors[i] = errorLine();
        layout->addWidget(caption);
        layout->addSpacing(4);
        layout->addWidget(m_fields[i]);
        layout->addWidget(m_fieldErrors[i]);
        layout->addSpacing(12);
    }
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #B3261E;"));
    m_error->hide();
    layout->addWidget(m_error);
    layout->addSpacing(12);
    layout->addWidget(m_create);
    layout->addSpacing(8);
    layout->addWidget(m_signOut, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    auto* note = new QLabel(
        QStringLiteral("Invited teachers: open the invitation link from your email to join your "
                       "school."));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignHCenter);
    layout->addWidget(note);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centredColumn(column, 540));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(m_create, &QPushButton::clicked, this, [this] { createSchool(); });
    connect(m_signOut, &QPushButton::clicked, this, [this] { signOut(); });
}

QString SchoolSetupPage::errorText() const {
    return m_error->text();
}

bool SchoolSetupPage::validate() {
    bool valid = true;
    for (int i = 0; i < fieldCount; ++i) {
        const QString message = setupFields[i].check(m_fields[i]->text());
        showError(m_fieldErrors[i], message);
        valid = valid && message.isEmpty();
    }
    return valid;
}

void SchoolSetupPage::setBusy(bool busy) {
    m_busy = busy;
    for (QLineEdit* field : m_fields)
        field->setEnabled(!busy);
    m_create->setEnabled(!busy);
    m_create->setText(busy ? QStringLiteral("Creating school…") : QStringLiteral("Create school"));
    m_signOut->setEnabled(!busy);
}

QCoro::Task<void> SchoolSetupPage::createSchool() {
    if (!validate())
        co_return;
    QPointer<SchoolSetupPage> self(this);
    setBusy(true);
    showError(m_error, {});
    const auto value = [this](Field field) { return m_fields[field]->text().trimmed(); };
    SchoolRegistration school{value(Name),  value(Code).toUpper(), value(Region), value(District),
                              value(Email), value(Phone),          value(Admin)};
    try {
        co_await AuthService(backend::BackendClient::instance()).registerSchool(school);
        if (self)
            goTo(this, QStringLiteral("/dashboard"));
    } catch (const std::exception& error) {
        if (self)
            showError(m_error, FriendlyError::message(error));
    }
    if (self)
        setBusy(false);
}

QCoro::Task<void> SchoolSetupPage::signOut() {
    try {
        co_await AuthService(backend::BackendClient::instance()).signOut();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("School set-up sign-out failed: ") +
                                  QString::fromUtf8(error.what());
    }
}

} // namespace velmora::app
