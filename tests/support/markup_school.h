#pragma once

#include "tests/support/dashboard_school.h"

#include <QString>

namespace velmora::test {

// What every name, title and note of a school marked up ends with: a tag that makes text bold, a
// character entity, a picture and a link, each of which a text taken for markup would draw as
// something other than these characters.
QString markupTail();

// Ends every name, title, note and message of the school's rows with markupTail(), the school's
// own name too; what the backend keeps fixed once it has told the school (a published
// announcement) stays as it was.
void markUpNamesOf(const QString& school);

// Gives the dashboard's school a row of every kind that carries a name to a page that would have
// none (the learners enrolled in Basic 7, a house's members, a support ticket with a reply, a
// leave request, an admission application, a payroll run, a timetable lesson, an examination
// session, a notification for each account, a teacher's invitation and approved Basic 7
// Mathematics results), marks up every name, then publishes an announcement and opens an
// election whose candidate is a learner, both named with the markup.
void markUpEveryName(const DashboardSchool& made);

} // namespace velmora::test
