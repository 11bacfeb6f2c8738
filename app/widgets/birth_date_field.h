#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPushButton>
#include <optional>

namespace velmora::app {

// A date-of-birth field: "Select date" until a day is chosen, then the day as "5 Mar 2014". A
// click opens a calendar from 1 January 1990 to today, at the date or else at startDate; a chosen
// day replaces the date and dismissing the calendar keeps it.
class BirthDateField : public QPushButton {
    Q_OBJECT
public:
    BirthDateField(std::optional<QDate> date, QDate startDate, QWidget* parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    void setDate(std::optional<QDate> date);

    static QDate firstDate() { return {1990, 1, 1}; }
    // "5 Mar 2014".
    static QString shown(const QDate& date);

signals:
    void dateChosen();

private:
    QCoro::Task<void> choose();

    std::optional<QDate> m_date;
    QDate m_startDate;
};

} // namespace velmora::app
