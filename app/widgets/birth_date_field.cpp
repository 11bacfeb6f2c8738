/*
 * Keeps an optional day and shows it as the button's caption. A click runs choose(), which waits
 * for a calendar dialog and hands an accepted day to setDate(). Only that path emits dateChosen();
 * setting the date from code stays silent.
 */
#include "app/widgets/birth_date_field.h"

#include "app/theme/styles.h"
#include "app/widgets/date_field.h"
#include "app/widgets/dialog_base.h"
#include "platform/base/clock.h"

#include <QCalendarWidget>
#include <QCoro/QCoroSignal>
#include <QPointer>

namespace velmora::app {

BirthDateField::BirthDateField(std::optional<QDate> date, QDate startDate, QWidget* parent)
    : QPushButton(parent)
    , m_startDate(startDate) {
    theme::setButtonStyle(this, theme::ButtonStyle::Outlined);
    setDate(date);
    connect(this, &QPushButton::clicked, this, [this] { choose(); });
}

QString BirthDateField::shown(const QDate& date) {
    return date.toString(QStringLiteral("d MMM yyyy"));
}

void BirthDateField::setDate(std::optional<QDate> date) {
    // An invalid date is stored as none, so the caption falls back to "Select date" and date()
    // never returns an invalid day.
    m_date = date && date->isValid() ? date : std::nullopt;
    setText(m_date ? shown(*m_date) : QStringLiteral("Select date"));
    theme::setTone(this, m_date ? theme::Tone::Normal : theme::Tone::Secondary);
}

QCoro::Task<void> BirthDateField::choose() {
    QPointer<BirthDateField> self(this);
    QPointer<DialogBase> dialog = new DialogBase(window(), QStringLiteral("Date of birth"));
    // A stored day outside the range opens the calendar at the nearest day inside it.
    QCalendarWidget* calendar =
        DatePicker::calendarIn(dialog, m_date.value_or(m_startDate), firstDate(), Clock::today());
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog->addAction(QStringLiteral("Select"), true);
    // Activating a day in the calendar, by double click or Enter, counts as pressing Select.
    connect(calendar, &QCalendarWidget::activated, dialog.data(), &QDialog::accept);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return;
    // Read before the dialog is deleted, and only once the dialog is known to exist.
    const QDate chosen = calendar->selectedDate();
    dialog->deleteLater();
    // The dialog is created on the window, not on the field, so the field can disappear while the
    // calendar is open; each has its own guard. Accepting the day already stored still emits the
    // signal.
    if (!self || result != QDialog::Accepted)
        co_return;
    setDate(chosen);
    emit dateChosen();
}

} // namespace velmora::app
