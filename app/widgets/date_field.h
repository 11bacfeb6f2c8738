#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QWidget>
#include <optional>

class QCalendarWidget;
class QPushButton;

namespace velmora::app {

class DialogBase;

// The calendar a date is chosen on, drawn inside the window: it opens at initial (moved into the
// range when it lies outside), or, when initial is no date, at the computer's today; it answers
// the chosen day, or none when it is dismissed.
class DatePicker {
public:
    DatePicker() = delete;
    // The range every picker of the application offers.
    static QDate firstDate() { return {2000, 1, 1}; }
    static QDate lastDate() { return {2100, 1, 1}; }

    static QCoro::Task<std::optional<QDate>> pick(QWidget* parent, QDate initial);
    // The same over the days from first to last.
    static QCoro::Task<std::optional<QDate>> pick(QWidget* parent, QDate initial, QDate first,
                                                  QDate last);

    // The calendar of a picker: the days from first to last, placed as dialog's content, with day
    // (moved into the range) selected.
    static QCalendarWidget* calendarIn(DialogBase* dialog, QDate day, QDate first, QDate last);
};

// A form field holding an optional date: its caption, a calendar icon and the date, or "Not set".
// A click opens the picker at the date (the picker's today when none is set); a chosen day replaces
// the date, dismissing the picker keeps it. Once set, a date is not cleared.
class DateField : public QWidget {
    Q_OBJECT
public:
    explicit DateField(const QString& label, std::optional<QDate> date = std::nullopt,
                       QWidget* parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    void setDate(std::optional<QDate> date);

    // A day as every page shows it: "10 Mar 2026".
    static QString shown(const QDate& date);
    // Shows the date in another pattern than shown()'s ("d MMM yyyy": "8 Sep 2026").
    void setDisplayFormat(const QString& format);

    // Offers only the days from first to last in the picker (the picker's whole range when not
    // set).
    void setRange(QDate first, QDate last);

private:
    QCoro::Task<void> choose();

    QPushButton* m_button;
    std::optional<QDate> m_date;
    QString m_format;
    QDate m_first = DatePicker::firstDate();
    QDate m_last = DatePicker::lastDate();
};

} // namespace velmora::app
