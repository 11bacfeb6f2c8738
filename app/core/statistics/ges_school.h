#pragma once

#include <QString>

namespace velmora::app::statistics {

// The school a district workbook is made for, from the caller's school row.
struct GesSchool {
    QString name;
    QString emisCode; // empty when the school has none
};

// "<name>" followed by " / EMIS <code>" when the school has an EMIS code.
QString gesSchoolWithEmis(const GesSchool& school);

} // namespace velmora::app::statistics
