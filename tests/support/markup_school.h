#pragma once

#include "tests/support/dashboard_school.h"

#include <QString>

namespace velmora::test {

// What every name, title and note of a MarkupSchool ends with: a tag that makes text bold, a
// character entity, a picture and a link, each of which a text taken for markup would draw as
// something other than these characters.
QString markupTail();

// A school whose every name, title and note holds markup and entities: the dashboard's school
// (its name, learners, staff, classes, subjects, question bank and examination papers) with a
// guardian's portal access, a draft and a published announcement, a fee item, a library title
// lent to a learner, a house with its members, an election whose candidates are learners, a
// support ticket with a reply, a leave request, an admission application, a payroll run, a
// timetable lesson, an examination session, a notice for each account, the teacher as Basic 7's
// class teacher and approved Basic 7 Mathematics results of Term 1; then every name,
// title, note and message among them ends with markupTail() (the school's name too).
// Ends every name, title, note and message of the school's rows with markupTail().
void markUpNamesOf(const QString& school);

struct MarkupSchool {
    DashboardSchool school;

    static MarkupSchool create();
};

} // namespace velmora::test
