#include "app/widgets/date_field.h"

#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"
#include "platform/base/clock.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

namespace {

// Enter in a calendar's year box applies the typed year and goes no further: the box would hand
// the key on to the picker around it, which then presses the button that took the focus when the
// box closed. The focus goes to the days instead, which closes the box and applies the year.
class YearBoxEnter : public QObject {
public:
    YearBoxEnter(QCalendarWidget* calendar, QSpinBox* yearBox)
        : QObject(yearBox)
        , m_calendar(calendar) {
        yearBox->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_calendar->setFocus(Qt::OtherFocusReason);
        return true;
    }

private:
    QCalendarWidget* m_calendar;
};

} // namespace

QCoro::Task<std::optional<QDate>> DatePicker::pick(QWidget* parent, QDate initial) {
    return pick(parent, initial, firstDate(), lastDate());
}

QCoro::Task<std::optional<QDate>> DatePicker::pick(QWidget* parent, QDate initial, QDate first,
                                                   QDate last) {
    auto* dialog = new DialogBase(parent, QStringLiteral("Select date"));
    dialog->setPanelMaxWidth(420);
    QCalendarWidget* calendar =
        calendarIn(dialog, initial.isValid() ? initial : Clock::today(), first, last);
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog->addAction(QStringLiteral("OK"), true);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    if (co_await dialog->run() != QDialog::Accepted)
        co_return std::nullopt;
    co_return calendar->selectedDate();
}

QCalendarWidget* DatePicker::calendarIn(DialogBase* dialog, QDate day, QDate first, QDate last) {
    // Placed before anything is set: a calendar that moves into a window of another locale lays
    // its weeks out from that locale's first day but keeps the cell it had selected, which then
    // holds another day than the one selected.
    auto* calendar = new QCalendarWidget;
    dialog->setContent(calendar);
    calendar->setDateRange(first, last);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setMinimumHeight(280);
    calendar->setSelectedDate(std::clamp(day, first, last));
    // The year box is typed in: it keeps its width for the year, without step arrows.
    if (auto* yearBox = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"))) {
        yearBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
        new YearBoxEnter(calendar, yearBox);
    }
    // Another month shown (the arrows, the month menu or the year box) takes the chosen day with
    // it, to the same day or the month's last: the calendar draws that day chosen, and it is the
    // day the picker answers.
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar,
                     [calendar, first, last](int year, int month) {
                         const int lastDay = QDate(year, month, 1).daysInMonth();
                         const QDate moved(year, month,
                                           std::min(calendar->selectedDate().day(), lastDay));
                         calendar->setSelectedDate(std::clamp(moved, first, last));
                     });
    return calendar;
}

DateField::DateField(const QString& label, std::optional<QDate> date, QWidget* parent)
    : QWidget(parent)
    , m_button(theme::button(QString(), theme::ButtonStyle::Field)) {
    m_button->setIcon(
        theme::icon(QStringLiteral("calendar_today"), theme::toneColour(theme::Tone::Secondary)));
    m_button->setAccessibleName(label);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(captioned(label, m_button));
    connect(m_button, &QPushButton::clicked, this, [this] { choose(); });
    setDate(date);
}

void DateField::setDate(std::optional<QDate> date) {
    m_date = date && date->isValid() ? date : std::nullopt;
    if (!m_date)
        m_button->setText(QStringLiteral("Not set"));
    else
        m_button->setText(m_format.isEmpty() ? shown(*m_date) : m_date->toString(m_format));
}

void DateField::setDisplayFormat(const QString& format) {
    m_format = format;
    setDate(m_date);
}

QString DateField::shown(const QDate& date) {
    return date.toString(QStringLiteral("dd MMM yyyy"));
}

void DateField::setRange(QDate first, QDate last) {
    m_first = first;
    m_last = last;
}

QCoro::Task<void> DateField::choose() {
    QPointer<DateField> self(this);
    const std::optional<QDate> picked =
        co_await DatePicker::pick(this, m_date.value_or(QDate()), m_first, m_last);
    if (self && picked)
        setDate(picked);
}

} // namespace velmora::app
