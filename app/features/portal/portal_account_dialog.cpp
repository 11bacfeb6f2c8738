/*
 * Collects a new portal account and creates it. The constructor builds the form and, under it, a
 * note that follows the number, the account type and the SMS box. Create does not save directly:
 * requestSave() passes through the note, which is handed save() to run, and save() checks name and
 * e-mail, copies the fields into a draft and closes the dialog through saveThenClose(). create()
 * wraps all this and turns the dialog's result into a bool.
 */
#include "app/features/portal/portal_account_dialog.h"

#include "app/core/portal/portal_rules.h"
#include "app/core/portal/portal_service.h"
#include "app/features/portal/sms_agreement_note.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// For the boxes that start ticked: active and the four view rights. The SMS consent is made with
// checkBox() instead and is not ticked here.
QCheckBox* onBox(const QString& text) {
    auto* box = checkBox(text);
    box->setChecked(true);
    return box;
}

} // namespace

PortalAccountDialog::PortalAccountDialog(QWidget* parent)
    : DialogBase(parent, QStringLiteral("Create portal access"))
    , m_name(textField(QStringLiteral("Parent / learner name")))
    , m_email(textField(QStringLiteral("Email address")))
    , m_phone(textField(QStringLiteral("Guardian mobile number (e.g. 0241234567)")))
    , m_smsOptIn(checkBox(QStringLiteral("Guardian agreed to receive school announcements by SMS")))
    , m_role(new QComboBox)
    , m_active(onBox(QStringLiteral("Active now")))
    , m_profile(onBox(QStringLiteral("Learner profile")))
    , m_results(onBox(QStringLiteral("Approved results")))
    , m_reportCards(onBox(QStringLiteral("Published report cards")))
    , m_attendance(onBox(QStringLiteral("Attendance")))
    , m_error(fieldError()) {
    setPanelMaxWidth(520);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_role->setAccessibleName(QStringLiteral("Account type"));
    // The second argument is the value that the note and the draft read through currentData(); the
    // first is only shown, so its wording can change without touching what is sent.
    m_role->addItem(QStringLiteral("Parent / Guardian"), QStringLiteral("guardian"));
    m_role->addItem(QStringLiteral("Learner"), QStringLiteral("learner"));

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Parent / learner name"), m_name));
    layout->addWidget(captioned(QStringLiteral("Email address"), m_email));
    layout->addWidget(
        captioned(QStringLiteral("Guardian mobile number (e.g. 0241234567)"), m_phone));
    layout->addWidget(m_smsOptIn);
    layout->addWidget(theme::label(QStringLiteral("Optional. Account invitations can be sent "
                                                  "separately."),
                                   theme::TextRole::Caption, theme::Tone::Secondary));
    layout->addWidget(captioned(QStringLiteral("Account type"), m_role));
    layout->addWidget(m_active);
    layout->addWidget(parts::divider());
    for (QCheckBox* right : {m_profile, m_results, m_reportCards, m_attendance})
        layout->addWidget(right);
    layout->addWidget(m_error);
    setContent(scrollingForm(form, 320));
    // A new guardian account's agreement decides for its number: the note stands under the form,
    // as in the SMS contact dialog, where it stays in sight and wraps to the dialog's width.
    m_note = new SmsAgreementNote(
        m_phone,
        [this](const QString&) {
            // Read afresh from the form at each call. With Learner chosen and the box ticked it
            // gives {false, true, false}: the tick then does not count as a guardian's agreement.
            return SmsAgreementNote::Agreement{m_role->currentData().toString() ==
                                                   QLatin1String("guardian"),
                                               m_smsOptIn->isChecked(), false};
        },
        SmsAgreementNote::schoolRead(std::nullopt));
    // The note is given the number field itself, but not these two, so a change in them has to
    // make it tell its state again.
    connect(m_role, &QComboBox::currentIndexChanged, m_note, [this] { m_note->retell(); });
    connect(m_smsOptIn, &QCheckBox::toggled, m_note, [this] { m_note->retell(); });
    setContent(m_note);

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_create = addButton(QStringLiteral("Create"));
    connect(m_create, &QPushButton::clicked, this, [this] { requestSave(); });
    m_name->setFocus();
}

// The save goes through the note, so that a withdrawal the ticked agreement would override is
// shown first; calling save() directly would skip that.
void PortalAccountDialog::requestSave() {
    m_note->saveWhenTold([this] { save(); });
}

QCoro::Task<void> PortalAccountDialog::save() {
    // Refused here first, so that the refusal names the field to correct.
    switch (portal::refusedHolderField(m_name->text(), m_email->text())) {
    case portal::RefusedHolderField::Name:
        showRefusal(m_error, portal::holderRefusal, m_name);
        co_return;
    case portal::RefusedHolderField::Email:
        showRefusal(m_error, portal::holderRefusal, m_email);
        co_return;
    case portal::RefusedHolderField::None:
        break;
    }
    portal::PortalAccountDraft draft;
    draft.active = m_active->isChecked();
    draft.email = m_email->text();
    draft.fullName = m_name->text();
    draft.phone = m_phone->text();
    draft.role = m_role->currentData().toString();
    draft.smsOptIn = m_smsOptIn->isChecked();
    // Filled by position: profile, results, report cards, attendance. All four are bool, so a
    // changed order would still compile and grant the wrong right.
    draft.rights = {m_profile->isChecked(), m_results->isChecked(), m_reportCards->isChecked(),
                    m_attendance->isChecked()};
    // The draft goes into the action by value, so edits made while the write runs do not alter
    // what is sent.
    PageAction write = [draft]() -> QCoro::Task<void> {
        co_await portal::PortalService().createAccount(draft);
    };
    co_await saveThenClose(std::move(write), formFeedback(m_create, m_error));
}

// A dialog that ends in any way other than acceptance gives false.
QCoro::Task<bool> PortalAccountDialog::create(QWidget* parent) {
    auto* dialog = new PortalAccountDialog(parent);
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
