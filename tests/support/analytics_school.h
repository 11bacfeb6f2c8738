#pragma once

#include "tests/support/school_fixture.h"

#include <QString>

namespace velmora::test {

// A school with figures to analyse, made directly in the database. The current year 2026/2027
// has Term 1 (from September) and Term 2 (from January), the classes Basic 7 (Ama Owusu, Kofi
// Mensah, Esi Badu; Mathematics, Science, English) and Basic 8 (Yaw Asare, Akua Boateng;
// Mathematics, Science), and two teachers. Ama was also enrolled in the inactive Basic 6 in
// 2025/2026. Term 2's periods are approved except Basic 7 English, whose results are only
// calculated; Term 1 has the approved Mathematics of both classes. One approved result has no
// total and one has the grade "10". Term 2 holds attendance of Ama, Kofi and Yaw.
struct AnalyticsSchool {
    TestSchool school;
    StaffAccount teacher;
    QString year;
    QString previousYear;
    QString term1;
    QString term2;
    QString basic7;
    QString basic8;

    static AnalyticsSchool create(const QString& name);
};

} // namespace velmora::test
