#pragma once

#include <QString>
#include <optional>

// The number rules of the SBA activity register, its score files and its template.
namespace velmora::app::assessment::sba_rules {

// The text as a decimal number: an optional sign, digits and at most one decimal point (".5"
// and "5." included); none for anything else, exponents, "inf" and "nan" included.
std::optional<double> parseDecimal(const QString& text);
// True when the value × 100, rounded half away from zero, ÷ 100 gives the value again.
bool hasAtMostTwoDecimals(double value);
// A mark typed or imported for an activity of the maximum: the trimmed text as a number from 0
// to the maximum with at most two decimals; none when it is not one.
std::optional<double> markWithin(const QString& text, double maximum);
// The maximum of a new activity: greater than 0, at most 10,000, at most two decimals, white
// space around it ignored.
std::optional<double> activityMaximum(const QString& text);
// The suggested name of an activity's score template: "Velmora_SBA_" + the title with every
// character outside A-Z, a-z, 0-9, "_" and "-" replaced by "_" + "_Template.xlsx".
QString templateFileName(const QString& title);

} // namespace velmora::app::assessment::sba_rules
