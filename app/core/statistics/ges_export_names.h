#pragma once

#include <QJsonArray>
#include <QString>

namespace velmora::app::statistics {

// The year a page keeps selected: selectedId while a row has it, else the first current year,
// else the first year; empty without years.
QString selectedYearId(const QJsonArray& years, const QString& selectedId);
// The name of the academic year whose id is selectedId among the year rows; "Unknown year" when
// none matches or it has no name.
QString exportYearName(const QJsonArray& years, const QString& selectedId);
// "Velmora_GES_Enrolment_<year>.xlsx" and "Velmora_GES_Staffing_<year>.xlsx": "/" in the year
// becomes "-", and any other character but ASCII letters, digits, "-" and "_" becomes "_".
QString enrolmentFileName(const QString& yearName);
QString staffingFileName(const QString& yearName);

} // namespace velmora::app::statistics
