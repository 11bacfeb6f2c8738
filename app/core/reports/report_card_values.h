#pragma once

#include <QJsonValue>
#include <QString>

namespace velmora::app::reports::report_card_values {

// How the values of a report map are written on the printed card.

// The value as trimmed text; "-" when it is missing or blank.
QString text(const QJsonValue& value);
// A score: whole numbers without decimals (24), others with one where that is exact (24.5), else
// with two (49.99: rounded to one it would read as 50.0, a figure of another grade); "-" when
// missing; a value that is not a number as its text.
QString score(const QJsonValue& value);
// A place: 1st, 2nd, 3rd, 4th, 11th, 21st, 111th; "-" when missing; a value that is not a
// number as its text.
QString position(const QJsonValue& value);
// An ISO date (or date and time) as "April 10, 2026"; "-" when missing or unreadable.
QString date(const QJsonValue& value);

} // namespace velmora::app::reports::report_card_values
