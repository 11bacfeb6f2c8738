#pragma once

#include "app/core/statistics/ges_school.h"
#include "app/core/statistics/ges_staffing_detail.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace velmora::app::statistics {

// The draft district staffing workbook: a summary by GES reporting level, a guide to the JHS
// cells of the district template's Basic_Staffing sheet (row 6 is the school's) and a review of
// every record. It is kept beside the district's own template, which it never opens or writes.
class GesDistrictStaffingExport {
public:
    // The six JHS district cells (AW6 to BB6) and their values, counting JHS records only.
    static QList<QPair<QString, int>> mappedJhsCells(const QList<GesStaffingDetail>& records);
    // The review notes of one record, joined by "; " (empty when there is nothing to note).
    static QString reviewNotes(const GesStaffingDetail& record);

    // The workbook's bytes, with the sheets "Staffing summary" (open first), "District staffing
    // cells" and "Staff data review". Fails with the FormatError "Unable to generate staffing
    // Excel file." when the workbook cannot be written.
    static QByteArray create(const GesSchool& school, const QString& yearName,
                             const QList<GesStaffingDetail>& records);
};

} // namespace velmora::app::statistics
