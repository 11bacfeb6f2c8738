#pragma once

#include "app/core/import/tabular_parser.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace velmora::app::assessment {

class MarksSheet;

// Marks imported from a spreadsheet into the open period's cells: the columns a file must have,
// and the check of its records against the period's learners and components.
namespace mark_import {

// "student_code", "sba", "exams": required, in this order, and the only columns allowed.
const QStringList& columns();

// The cells a file fills, as (cell key, text) in file order, an empty text for a missing mark.
// The whole file is checked first: an unknown or repeated learner code, or a mark that is not a
// number from 0 to its component's maximum, refuses it with a FormatError; a scheme without
// exactly one class and one examination component refuses it as a general failure.
QList<std::pair<QString, QString>> cells(const QList<TabularRecord>& records,
                                         const MarksSheet& sheet);

} // namespace mark_import
} // namespace velmora::app::assessment
