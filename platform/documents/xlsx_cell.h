#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace velmora::documents {

// One typed cell value as a workbook stores it. value holds a QString (Text, and the formula
// of a Formula), qint64 (Integer), double (Decimal), bool (Boolean), QDate, QDateTime or QTime.
struct XlsxCell {
    enum class Kind { Empty, Text, Integer, Decimal, Boolean, Date, DateTime, Time, Formula };
    Kind kind = Kind::Empty;
    QVariant value;

    static XlsxCell text(const QString& text) { return {Kind::Text, text}; }
    static XlsxCell integer(qint64 number) { return {Kind::Integer, number}; }
    static XlsxCell decimal(double number) { return {Kind::Decimal, number}; }
    static XlsxCell boolean(bool flag) { return {Kind::Boolean, flag}; }
    static XlsxCell date(QDate date) { return {Kind::Date, date}; }
    static XlsxCell dateTime(const QDateTime& instant) { return {Kind::DateTime, instant}; }
    static XlsxCell time(QTime time) { return {Kind::Time, time}; }
    static XlsxCell formula(const QString& formula) { return {Kind::Formula, formula}; }

    bool operator==(const XlsxCell&) const = default;
};

} // namespace velmora::documents
