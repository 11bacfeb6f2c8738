#pragma once

#include "tests/support/dashboard_school.h"

#include <QString>

namespace velmora::test {

// A school at a large school's size, made directly in the database on a DashboardSchool: learners
// ("Learner 0001" on; every other one named "Kofi …" and one in fifty "Zuri …") across Basic 2 to
// Basic 8, the class teacher's Basic 7 among them; 5,000 guardian portal accounts each linked to a
// learner; 120 staff ("Bench Staff 001" on) with HR profiles, teaching assignments and, for half of
// them, pay; 200 teacher invitations; 5,000 library titles with 500 out on loan; 2,000 admission
// applications; four houses holding half the learners; 1,000 support tickets; 500 SMS sent; 1,000
// announcements
// ("Bench notice 0001" on); 1,000 AI drafts waiting for review ("Bench question 0001" on); and a
// draft election, "Bench election", whose register holds every Basic 7 to 9 learner, each with a
// code.
DashboardSchool largeSchool(const QString& name, int learners = 2000);

} // namespace velmora::test
