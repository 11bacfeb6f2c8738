/*
 * Edits the mobile number and SMS agreement of one portal account. For a guardian it also builds
 * an SmsAgreementNote, and the Save press goes through that note, which may run save() at once,
 * later or not at all. For other roles m_note stays null and the press saves directly.
 */
#include "app/features/portal/portal_sms_contact_dialog.h"

#include "app/core/common/row_values.h"
#include "app/core/portal/portal_rules.h"
#include "app/core/portal/portal_service.h"
#include "app/features/portal/sms_agreement_note.h"
#include "app/widgets/form_fields.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

PortalSmsContactDialog::PortalSmsContactDialog(QWidget* parent, QJsonObject account)
    : DialogBase(parent, QStringLiteral("Guardian SMS contact"))
    , m_accessId(textOf(account.value(QStringLiteral("id"))))
    , m_phone(textField(QStringLiteral("Mobile number (Ghana)"),
                        textOf(account.value(QStringLiteral("phone")))))
    , m_optIn(checkBox(QStringLiteral("Agreed to receive school SMS announcements")))
    , m_error(fieldError()) {
    setPanelMaxWidth(460);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Only a JSON true counts as agreed; a missing or null field starts unticked.
    const bool agreed = account.value(QStringLiteral("sms_opt_in")) == QJsonValue(true);
    m_optIn->setChecked(agreed);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Mobile number (Ghana)"), m_phone));
    layout->addWidget(m_optIn);
    setContent(scrollingForm(form, 300));
    // Only a guardian's agreement decides for its number.
    if (textOf(account.value(QStringLiteral("role"))) == QLatin1String("guardian")) {
        // The number and agreement as they stood when the dialog opened. The note compares the
        // typed number with these, so they are captured by value and do not follow the edits.
        const QString storedPhone = textOf(account.value(QStringLiteral("phone")));
        // Under the form, not in its scrolling part: the note wraps to as many lines as the
        // dialog's width needs, which the form's height, fixed when it is made, does not know.
        m_note = new SmsAgreementNote(
            m_phone,
            [this, storedPhone, agreed](const QString& typed) {
                // The box is read at the time of the call, so the note sees the present tick. The
                // first value is a fixed true because the note is made for guardians alone.
                return SmsAgreementNote::Agreement{
                    true, m_optIn->isChecked(),
                    portal::agreementSaveWithdraws(typed, storedPhone, agreed)};
            },
            SmsAgreementNote::schoolRead(m_accessId));
        // A tick changes what the note should say but not the number, so the line is told again
        // without a new read.
        connect(m_optIn, &QCheckBox::toggled, m_note, [this] { m_note->retell(); });
        setContent(m_note);
    }
    setContent(m_error);

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_save = addButton(QStringLiteral("Save"));
    connect(m_save, &QPushButton::clicked, this, [this] { requestSave(); });
}

void PortalSmsContactDialog::requestSave() {
    // The callback may run after a wait. It calls save(), which takes the number and the tick from
    // the form at that moment.
    if (m_note)
        m_note->saveWhenTold([this] { save(); });
    else
        save();
}

QCoro::Task<void> PortalSmsContactDialog::save() {
    const QString id = m_accessId;
    const bool optIn = m_optIn->isChecked();
    const QString phone = m_phone->text();
    PageAction write = [id, optIn, phone]() -> QCoro::Task<void> {
        co_await portal::PortalService().updateSmsContact(id, optIn, phone);
    };
    co_await saveThenClose(std::move(write), formFeedback(m_save, m_error));
}

QCoro::Task<bool> PortalSmsContactDialog::edit(QWidget* parent, QJsonObject account) {
    auto* dialog = new PortalSmsContactDialog(parent, std::move(account));
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
