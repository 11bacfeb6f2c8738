/*
 * Collects a school's details in seven fields, registers the school and then opens the dashboard.
 * The table setupFields gives each field its label, input hints and check; the constructor and
 * validate() walk it by index, and createSchool() picks values by the matching enum.
 * createSchool() validates first, copies the values and passes the request to submit(), which gets
 * the busy switch and the error line through feedback(). Signing out takes a separate path that
 * only logs a failure.
 */
#include "app/features/auth/school_setup_page.h"

#include "app/core/accounts/account_rules.h"
#include "app/core/accounts/auth_service.h"
#include "app/core/routing/paths.h"
#include "app/features/auth/account_form.h"
#include "app/theme/styles.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/page_title.h"
#include "app/widgets/velmora_logo.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using namespace account_form;
namespace rules = accounts::account_rules;

namespace {

// These values index m_fields, so they must follow the rows of setupFields: Admin is 2, the
// "Administrator name" row. A new field needs a value here, a row at the same position and a
// larger fieldCount.
enum Field { Name, Code, Admin, Phone, Email, Region, District };

struct SetupField {
    const char* label;
    Qt::InputMethodHints hints;
    // Returns an empty string when the text is acceptable, otherwise the sentence to show under
    // the field.
    QString (*check)(const QString&);
};

// A row too many does not compile, but a missing one does: it leaves a last entry with a null
// check, which validate() would call.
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
    , m_error(errorLine())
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
    auto* title = new PageTitle(this, theme::TextRole::Headline);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addSpacing(20);
    // Each input and its error line share an index, which is how validate() puts a message under
    // the right field.
    for (int i = 0; i < fieldCount; ++i) {
        m_fields[i] = field(QString::fromUtf8(setupFields[i].label));
        m_fields[i]->setInputMethodHints(setupFields[i].hints);
        m_fieldErrors[i] = errorLine();
        layout->addWidget(captioned(m_fields[i]));
        layout->addWidget(m_fieldErrors[i]);
        layout->addSpacing(12);
    }
    layout->addWidget(m_error);
    layout->addSpacing(12);
    layout->addWidget(m_create);
    layout->addSpacing(8);
    layout->addWidget(m_signOut, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    QLabel* note = theme::label(
        QStringLiteral("Invited teachers: open the invitation link from your email to join your "
                       "school."),
        theme::TextRole::BodySmall, theme::Tone::Secondary);
    note->setAlignment(Qt::AlignHCenter);
    layout->addWidget(note);

    auto* scroll =
        new KeptScrollArea(centredColumn(column, 540), KeptScrollArea::Scrolls::BothWays);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    sendOnPress(m_create, [this] { return createSchool(); });
    submitOnReturn(this, m_create);
    sendOnPress(m_signOut, [this] { return signOut(); });
}

QString SchoolSetupPage::errorText() const {
    return m_error->text();
}

// Runs every check instead of stopping at the first failure, so all the wrong fields are marked in
// one attempt. A field that passes is handed its empty message too, so that a complaint from an
// earlier attempt does not stay.
bool SchoolSetupPage::validate() {
    bool valid = true;
    for (int i = 0; i < fieldCount; ++i) {
        const QString message = setupFields[i].check(m_fields[i]->text());
        showError(m_fieldErrors[i], message, m_fields[i]);
        valid = valid && message.isEmpty();
    }
    return valid;
}

// Inputs and both buttons are locked together, so the form cannot be edited, sent again or left by
// signing out while the request runs.
void SchoolSetupPage::setBusy(bool busy) {
    m_busy = busy;
    for (QLineEdit* edit : m_fields)
        edit->setEnabled(!busy);
    m_create->setEnabled(!busy);
    m_create->setText(busy ? QStringLiteral("Creating school…") : QStringLiteral("Create school"));
    m_signOut->setEnabled(!busy);
}

SubmitFeedback SchoolSetupPage::feedback() {
    return {[this](bool busy) { setBusy(busy); },
            [this](const QString& message) { showError(m_error, message); }};
}

QCoro::Task<void> SchoolSetupPage::createSchool() {
    if (!validate())
        co_return;
    // Values are trimmed on the way out, and the code is also put in capitals: "ab12 ", once it
    // passes its check, is registered as "AB12".
    const auto value = [this](Field which) { return m_fields[which]->text().trimmed(); };
    // Filled by position, in an order that differs from Field: region and district come third and
    // fourth, the administrator last. All values are strings, so a swapped pair would still
    // compile.
    const accounts::SchoolRegistration school{value(Name),     value(Code).toUpper(), value(Region),
                                              value(District), value(Email),          value(Phone),
                                              value(Admin)};
    // The request owns a copy of the details and does not read the fields again.
    PageAction action = [school]() -> QCoro::Task<void> {
        co_await accounts::AuthService().registerSchool(school);
    };
    // A failed request skips the move, and the form keeps what was typed for another attempt.
    if (co_await submit(this, feedback(), std::move(action)))
        goTo(this, paths::dashboard);
}

// Runs outside submit(), so it neither sets the busy state nor fills the error line. The catch
// keeps a failure from leaving the coroutine.
QCoro::Task<void> SchoolSetupPage::signOut() {
    try {
        co_await accounts::AuthService().signOut();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("School set-up sign-out failed: ") +
                                  QString::fromUtf8(error.what());
    }
}

} // namespace velmora::app
