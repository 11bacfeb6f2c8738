#pragma once

#include "platform/documents/xlsx_cell.h"

#include <QString>

namespace velmora::documents {

// What a cell's number format makes of a stored number.
enum class NumberFormatKind { Number, Date, DateTime, Time };

// The kind of a number format given by its id and, for custom formats, its code (empty for
// built-in ids).
NumberFormatKind numberFormatKind(int id, const QString& code);

// The typed value of a stored number under a format kind; dates count from 1899-12-30 (with
// the 1900 leap-year quirk) or from 1904-01-01. Numbers outside the calendar stay numbers.
XlsxCell numberCell(const QString& stored, double number, NumberFormatKind kind, bool date1904);

// A stored number without a date meaning: an integer when it has no fraction and fits.
XlsxCell plainNumberCell(const QString& stored, double number);

} // namespace velmora::documents
