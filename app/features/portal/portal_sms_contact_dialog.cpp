#include "app/features/portal/portal_sms_contact_dialog.h"

#include "app/core/portal/portal_service.h"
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
    , m_accessId(account.value(QStringLiteral("id")).toString())
    , m_phone(textField(QStringLiteral("Mobile number (Ghana)"),
                        account.value(QStringLiteral("phone")).toString()))
    , m_optIn(new QCheckBox(QStringLiteral("Agreed to receive school SMS announcements")))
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
    layout->addWidget(m_error);
    setContent(scrollingForm(form, 300));

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_save = addButton(QStringLiteral("Save"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_phone, &QLineEdit::returnPressed, this, [this] { save(); });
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
