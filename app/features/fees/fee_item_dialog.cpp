/*
 * Collects a new fee item for one year and sends it through FeesService. The constructor builds
 * the form with a hidden-or-shown error label for the name, the amount and the save itself.
 * chooseDueDate() fills an optional date, and save() checks the fields, copies them into a
 * NewFeeItem and leaves the write to saveThenClose(). create() runs the dialog and tells the
 * caller whether it was accepted.
 */
#include "app/features/fees/fee_item_dialog.h"

#include "app/core/common/row_values.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/date_field.h"
#include "app/widgets/form_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

FeeItemDialog::FeeItemDialog(QWidget* parent, QString yearId, const QJsonArray& classes)
    : DialogBase(parent, QStringLiteral("Create fee item"))
    , m_yearId(std::move(yearId))
    , m_name(textField(QStringLiteral("Fee name")))
    , m_nameError(fieldError())
    , m_amount(textField(QStringLiteral("Amount")))
    , m_amountError(fieldError())
    , m_class(new QComboBox)
    , m_mandatory(checkBox(QStringLiteral("Mandatory fee")))
    , m_due(theme::button(QStringLiteral("Set due date"), theme::ButtonStyle::Outlined))
    , m_saveError(fieldError()) {
    setPanelMaxWidth(480);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    // Added without data, which is how save() tells it from a real class, whose item carries an
    // id.
    m_class->addItem(QStringLiteral("All classes"));
    for (const QJsonValue& row : classes)
        m_class->addItem(textOf(row.toObject().value(QStringLiteral("name"))),
                         textOf(row.toObject().value(QStringLiteral("id"))));
    m_class->setAccessibleName(QStringLiteral("Class (optional)"));
    m_mandatory->setChecked(true);
    m_due->setIcon(theme::icon(QStringLiteral("event"), theme::toneColour(theme::Tone::Accent)));
    connect(m_due, &QPushButton::clicked, this, [this] { chooseDueDate(); });

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(withError(captioned(QStringLiteral("Fee name"), m_name), m_nameError));
    layout->addWidget(withError(captioned(QStringLiteral("Amount"), m_amount), m_amountError));
    layout->addWidget(captioned(QStringLiteral("Class (optional)"), m_class));
    layout->addWidget(m_mandatory);
    layout->addWidget(m_due, 0, Qt::AlignLeft);
    layout->addWidget(m_saveError);
    setContent(scrollingForm(form, 320));

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_create = addButton(QStringLiteral("Create"));
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, [this] { save(); });
    m_name->setFocus();
}

QCoro::Task<void> FeeItemDialog::chooseDueDate() {
    QPointer<FeeItemDialog> self(this);
    // Without an earlier choice the picker gets an invalid date. Days can be picked from 1 January
    // 2020 to 1 January 2100.
    const std::optional<QDate> day = co_await DatePicker::pick(
        this, m_dueDate.value_or(QDate()), QDate(2020, 1, 1), QDate(2100, 1, 1));
    // Closing the picker without a day keeps the earlier date and the button's text.
    if (!self || !day)
        co_return;
    m_dueDate = day;
    // The fixed English locale keeps month names independent of the system's language, as in "Due
    // 5 Mar 2026".
    m_due->setText(QStringLiteral("Due ") +
                   QLocale(QLocale::English).toString(*day, QStringLiteral("d MMM yyyy")));
}

QCoro::Task<void> FeeItemDialog::save() {
    // Trimmed for this test only: three spaces count as no name, but an accepted name is sent as
    // typed.
    const bool named = !m_name->text().trimmed().isEmpty();
    // Any number passes, zero and below included: the backend's rule answers for the sign.
    const std::optional<Money> amount = Money::parseSigned(m_amount->text());
    // Both fields are judged before the early return, so two mistakes show together, and a
    // corrected field loses its message on the next try.
    m_nameError->setText(QStringLiteral("Required"));
    m_nameError->setVisible(!named);
    m_amountError->setText(QStringLiteral("Enter a valid amount"));
    m_amountError->setVisible(!amount);
    if (!named || !amount)
        co_return;
    // An invalid variant means "All classes" and becomes nullopt; otherwise the id limits the fee
    // to one class.
    const QVariant classId = m_class->currentData();
    const fees::NewFeeItem item{
        m_yearId,       classId.isValid() ? std::optional(classId.toString()) : std::nullopt,
        m_name->text(), *amount,
        m_dueDate,      m_mandatory->isChecked()};
    // Captures the finished item by value, so the write does not depend on the fields while it
    // runs.
    PageAction write = [item]() -> QCoro::Task<void> {
        co_await fees::FeesService().createFeeItem(item);
    };
    co_await saveThenClose(std::move(write), formFeedback(m_create, m_saveError));
}

QCoro::Task<bool> FeeItemDialog::create(QWidget* parent, QString yearId, QJsonArray classes) {
    auto* dialog = new FeeItemDialog(parent, std::move(yearId), classes);
    // Any result other than Accepted, such as a cancelled dialog, gives false.
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
