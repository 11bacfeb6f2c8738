#pragma once

#include "tests/support/school_fixture.h"

#include <QString>

namespace velmora::test {

// A school whose every head count differs, made directly in the database:
// - learners: 3 active and 1 withdrawn;
// - staff: the administrator, the teacher Kofi Boateng and the class teacher Efua Owusu;
// - classes Basic 7 (offering Mathematics and Science) and Basic 8 (Mathematics), and the archived
//   Basic 9; subjects Mathematics and Science, and the archived French;
// - question bank: 2 AI drafts waiting, 1 approved AI question and 1 written by hand;
// - the current year 2026/2027: Term 1 and Term 2 with both dates, Term 3 without an end date;
// - assignments of 2026/2027: the teacher teaches Mathematics and Science in Basic 7, the class
//   teacher Mathematics in Basic 8;
// - periods of Term 1: Basic 7 Mathematics and Basic 8 Mathematics submitted, Basic 7 Science
//   open;
// - examination papers: of Basic 7 Mathematics 1 draft, 1 in review and 1 published, of Basic 8
//   Mathematics 1 draft.
struct DashboardSchool {
    TestSchool school;
    StaffAccount teacher;
    StaffAccount classTeacher;
    QString year;
    QString term3;

    static DashboardSchool create(const QString& name);

    // Gives Term 3 its end date, so that all three terms are dated.
    void dateTerm3() const;
    // Makes the lists of learners, staff and leave longer than a window shows: 30 learners
    // "Walk Learner 01" to "Walk Learner 30" enrolled in Basic 7 (the even ones) and Basic 8 of the
    // current year, and 16 teachers "Walk Staff 01" to "Walk Staff 16", each with a pending
    // annual leave starting that many days from today; and 30 support tickets raised by each of
    // the administrator and the teacher, "Walk ticket 01" to "Walk ticket 30".
    void lengthenLists() const;
    // Approves the submitted periods, adds an approved Basic 7 Mathematics period to Term 2 and
    // Term 3, and gives each of the 30 walk learners of lengthenLists a result in every period, so
    // that whichever period or term a page opens on, its results run longer than a window shows:
    // approved in the approved periods, calculated in the open Basic 7 Science.
    void addResults() const;
};

} // namespace velmora::test
