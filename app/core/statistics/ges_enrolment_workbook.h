#pragma once

#include "app/core/statistics/ges_class_counts.h"
#include "app/core/statistics/ges_school.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace velmora::app::statistics {

// The district enrolment workbook: the school's summary by level, a guide to the cells of the
// district template's Basic_Info sheet (row 6 is the school's) and the JHS age detail. It is kept
// beside the district's own template, which it never opens or writes.
class GesDistrictEnrolmentExport {
public:
    // The sixteen district cells and their values, in the guide's order (BY6 to CN6). The district
    // totals count boys and girls only; CN6 counts every gender.
    static QList<QPair<QString, int>> mappedCells(const QList<GesClassCount>& counts);

    // The workbook's bytes, with the sheets "Enrolment summary" (open first), "District cell
    // guide" and "Age detail". Fails with the FormatError "Could not create GES enrolment
    // workbook." when the workbook cannot be written.
    static QByteArray create(const GesSchool& school, const QString& yearName,
                             const QList<GesClassCount>& counts, QDate reference);
};

} // namespace velmora::app::statistics
