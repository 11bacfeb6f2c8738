#include "app/features/portal/portal_sms_contact_dialog.h"

#include "app/core/portal/portal_rules.h"
#include "app/core/portal/portal_service.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page/status_line.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

PortalSmsContactDialog::PortalSmsContactDialog(QWidget* parent, QJsonObject account,
                                               std::optional<QDateTime> withdrawnAt)
    : DialogBase(parent, QStringLiteral("Guardian SMS contact"))
    , m_accessId(account.value(QStringLiteral("id")).toString())
    , m_storedPhone(account.value(QStringLiteral("phone")).toString())
    , m_withdrawnAt(std::move(withdrawnAt))
    , m_phone(textField(QStringLiteral("Mobile number (Ghana)"), m_storedPhone))
    , m_optIn(checkBox(QStringLiteral("Agreed to receive school SMS announcements")))
    , m_withdrawal(new StatusLine)
    , m_error(fieldError()) {
    setPanelMaxWidth(460);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_optIn->setChecked(account.value(QStringLiteral("sms_opt_in")) == QJsonValue(true));

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Mobile number (Ghana)"), m_phone));
    layout->addWidget(m_optIn);
    setContent(scrollingForm(form, 300));
    // Under the form, not in its scrolling part: the warning wraps to as many lines as the
    // dialog's width needs, which the form's height, fixed when it is made, does not know.
    setContent(m_withdrawal);
    setContent(m_error);
    showWithdrawal();
    connect(m_phone, &QLineEdit::textChanged, this, [this] { showWithdrawal(); });

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_save = addButton(QStringLiteral("Save"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_phone, &QLineEdit::returnPressed, this, [this] { save(); });
}

void PortalSmsContactDialog::showWithdrawal() {
    const bool sameNumber = portal::sameMobileNumber(m_phone->text().trimmed(), m_storedPhone);
    m_withdrawal->tell(m_withdrawnAt && sameNumber ? portal::withdrawnNumberWarning(*m_withdrawnAt)
                                                   : QString(),
                       StatusLine::Kind::Warning);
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

QCoro::Task<bool> PortalSmsContactDialog::edit(QWidget* parent, QJsonObject account,
                                               std::optional<QDateTime> withdrawnAt) {
    auto* dialog = new PortalSmsContactDialog(parent, std::move(account), std::move(withdrawnAt));
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
