#pragma once

#include "app/core/timetable/timetable_service.h"
#include "tests/support/school_fixture.h"

#include <QString>
#include <optional>

namespace velmora::test {

// A school set up for the timetable, made directly in the database: the current year
// "2026/2027" with Term 1 (7 Sep to 18 Dec 2026) and Term 2 (11 Jan to 9 Apr 2027), the classes
// Basic 7 and Basic 8 offering Mathematics, and a teacher and a class teacher who both teach
// Mathematics in both classes.
struct TimetableSchool {
    TestSchool school;
    StaffAccount teacher;
    StaffAccount classTeacher;
    QString year;
    QString term1;
    QString term2;
    QString basic7;
    QString basic8;
    QString maths;

    static TimetableSchool create(const QString& name = QStringLiteral("Timetable School"));

    // The values of a Mathematics period of the year.
    app::timetable::PeriodValues period(const QString& teacherId, const QString& classId,
                                        int weekday, const char* start, const char* end,
                                        std::optional<QString> term = std::nullopt,
                                        const char* status = "published") const;
};

} // namespace velmora::test
