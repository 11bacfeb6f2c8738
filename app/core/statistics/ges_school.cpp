/*
 * Builds the school's label; a code of spaces only counts as none.
 */
#include "app/core/statistics/ges_school.h"

namespace velmora::app::statistics {

QString gesSchoolWithEmis(const GesSchool& school) {
    const QString code = school.emisCode.trimmed();
    return code.isEmpty() ? school.name : school.name + QStringLiteral(" / EMIS ") + code;
}

} // namespace velmora::app::statistics
