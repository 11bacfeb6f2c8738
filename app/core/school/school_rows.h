#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Small readings of the school's backend rows that several pages share.
namespace velmora::app::school::school_rows {

// A class, subject or class-subject link is active unless its `active` is false; a missing or
// null `active` counts as active.
bool isActive(const QJsonObject& row);

// The row's field as text: strings as they are, numbers as digits, anything else empty.
QString text(const QJsonObject& row, const QString& key);

// The year to show first: the first whose `is_current` is true, else the first of the list;
// empty without years.
QString defaultYearId(const QJsonArray& years);

} // namespace velmora::app::school::school_rows
