/*
 * Fills the test database with one school whose results, attendance and teaching assignments are
 * fixed, so their averages and rates can be worked out by hand. AnalyticsSchool::create first
 * makes the rows whose ids everything else needs: staff, years, terms and classes. It then runs
 * the SQL statements in array order, each behind the same prefix and with the same ten parameters.
 * The later statements find subjects, students and periods by code or name within the school, so
 * only the ids from the first stage pass through C++.
 */
#include "tests/support/analytics_school.h"

#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmora::test {

namespace {

// Everything but the school, its years, terms and classes, one statement after the other (each
// sees the rows of the one before). Every statement starts from the values v: the school, the
// year, the previous year, the two terms, Basic 7, Basic 8, Basic 6 and the two teachers.
const QString values = QStringLiteral(
    "with v as (select $1::uuid as school, $2::uuid as year, $3::uuid as previous, "
    "$4::uuid as term1, $5::uuid as term2, $6::uuid as b7, $7::uuid as b8, $8::uuid as b6, "
    "$9::uuid as t1, $10::uuid as t2) ");

// The order is a dependency: results join students, enrolments, subjects and periods, and these
// are inner joins, so a row not yet there yields fewer rows and no SQL error. The periods likewise
// need the school to have a scheme of kind sba_30_70 already. Term 2 mathematics in Basic 7 has
// totals 82, 64 and 45, average 63.67, up from 50 in term 1; Basic 8 falls from 70 to 60. Kofi
// Mensah's science has a grade but a null total, English is not approved, and Akua Boateng has no
// science result. Changing a row shifts such figures.
const char* const statements[] = {
    R"sql(insert into public.subjects (school_id, name, code)
select v.school, s.name, s.code from v, (values ('Mathematics', 'MATH'), ('Science', 'SCI'),
  ('English', 'ENG')) s (name, code) returning id)sql",
    R"sql(insert into public.class_subjects (school_id, class_id, subject_id)
select v.school, case c.class when 7 then v.b7 else v.b8 end, s.id
from v join public.subjects s on s.school_id = v.school
join (values (7, 'MATH'), (7, 'SCI'), (7, 'ENG'), (8, 'MATH'), (8, 'SCI')) c (class, code)
  on c.code = s.code returning id)sql",
    R"sql(insert into public.students (school_id, full_name)
select v.school, l.name from v, (values ('Ama Owusu'), ('Kofi Mensah'), ('Esi Badu'),
  ('Yaw Asare'), ('Akua Boateng')) l (name) returning id)sql",
    R"sql(insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
select v.school, l.id, case when l.full_name in ('Yaw Asare', 'Akua Boateng') then v.b8 else v.b7 end,
  v.year from v join public.students l on l.school_id = v.school
union all
select v.school, l.id, v.b6, v.previous from v join public.students l on l.school_id = v.school
where l.full_name = 'Ama Owusu' returning id)sql",
    R"sql(insert into public.teacher_assignments
  (school_id, teacher_user_id, class_id, subject_id, academic_year_id)
select v.school, case a.teacher when 1 then v.t1 else v.t2 end,
  case a.class when 7 then v.b7 else v.b8 end, s.id, v.year
from v join public.subjects s on s.school_id = v.school
join (values (1, 7, 'MATH'), (1, 8, 'MATH'), (2, 8, 'SCI')) a (teacher, class, code)
  on a.code = s.code returning id)sql",
    R"sql(insert into public.assessment_periods
  (school_id, term_id, class_id, subject_id, scheme_id, status)
select v.school, case p.term when 1 then v.term1 else v.term2 end,
  case p.class when 7 then v.b7 else v.b8 end, s.id, sc.id, p.status
from v join public.subjects s on s.school_id = v.school
join (values (2, 7, 'MATH', 'approved'), (2, 7, 'SCI', 'approved'), (2, 7, 'ENG', 'submitted'),
             (2, 8, 'MATH', 'approved'), (2, 8, 'SCI', 'approved'), (1, 7, 'MATH', 'approved'),
             (1, 8, 'MATH', 'approved')) p (term, class, code, status) on p.code = s.code
join public.assessment_schemes sc on sc.school_id = v.school and sc.kind = 'sba_30_70'
returning id)sql",
    R"sql(insert into public.result_records
  (school_id, assessment_period_id, student_id, total_score, grade, status)
select v.school, ap.id, l.id, r.total, r.grade, r.status
from v cross join (values (2, 'MATH', 'Ama Owusu', 82, '1', 'approved'),
             (2, 'MATH', 'Kofi Mensah', 64, '10', 'approved'),
             (2, 'MATH', 'Esi Badu', 45, '5', 'approved'),
             (2, 'SCI', 'Ama Owusu', 76, '2', 'approved'),
             (2, 'SCI', 'Kofi Mensah', null, '9', 'approved'),
             (2, 'SCI', 'Esi Badu', 58, '4', 'approved'),
             (2, 'ENG', 'Ama Owusu', 90, '1', 'calculated'),
             (2, 'MATH', 'Yaw Asare', 70, '2', 'approved'),
             (2, 'MATH', 'Akua Boateng', 50, 'B5', 'approved'),
             (2, 'SCI', 'Yaw Asare', 66, '3', 'approved'),
             (1, 'MATH', 'Ama Owusu', 60, '3', 'approved'),
             (1, 'MATH', 'Kofi Mensah', 40, '6', 'approved'),
             (1, 'MATH', 'Esi Badu', 50, '5', 'approved'),
             (1, 'MATH', 'Yaw Asare', 80, '1', 'approved'),
             (1, 'MATH', 'Akua Boateng', 60, '3', 'approved'))
  r (term, code, learner, total, grade, status)
join public.students l on l.school_id = v.school and l.full_name = r.learner
join public.student_enrolments e on e.student_id = l.id and e.academic_year_id = v.year
join public.subjects s on s.school_id = v.school and s.code = r.code
join public.assessment_periods ap on ap.subject_id = s.id and ap.class_id = e.class_id
  and ap.term_id = case r.term when 1 then v.term1 else v.term2 end
returning id)sql",
    R"sql(insert into public.attendance_records
  (school_id, student_id, term_id, present_days, school_days)
select v.school, l.id, v.term2, a.present, a.days
from v join public.students l on l.school_id = v.school
join (values ('Ama Owusu', 54, 60), ('Kofi Mensah', 48, 60), ('Yaw Asare', 60, 60))
  a (learner, present, days) on a.learner = l.full_name
returning id)sql",
};

} // namespace

// The returned object carries the ids of the school, the first teacher, both years, both terms,
// Basic 7 and Basic 8. Basic 6 and the second teacher stay local, so a caller has to look them up
// in the database.
AnalyticsSchool AnalyticsSchool::create(const QString& name) {
    AnalyticsSchool made;
    made.school = TestSchool::create(name);
    made.teacher = made.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Kofi Boateng"));
    // Assigned to science in Basic 8 only, while the first teacher has mathematics in both
    // classes. Science and English in Basic 7 have no assigned teacher.
    const StaffAccount science =
        made.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Abena Sarpong"));
    const TestBackend& backend = TestBackend::get();
    made.year = made.school.addYear(QStringLiteral("2026/2027"));
    made.previousYear = made.school.addYear(QStringLiteral("2025/2026"));
    // Only the 2026/2027 year is set current here; the row of the previous year is not touched.
    backend.sql(QStringLiteral("UPDATE public.academic_years SET is_current = true "
                               "WHERE id = $1::uuid RETURNING id"),
                {made.year});
    const QString term =
        QStringLiteral("INSERT INTO public.terms (academic_year_id, name, start_date, end_date) "
                       "VALUES ($1::uuid, $2, $3::date, $4::date) RETURNING id");
    // Only mathematics has periods and results in this term, so it is the one subject that can be
    // compared between terms.
    made.term1 = backend
                     .sql(term, {made.year, QStringLiteral("Term 1"), QStringLiteral("2026-09-07"),
                                 QStringLiteral("2026-12-18")})
                     .first()
                     .toObject()
                     .value(QStringLiteral("id"))
                     .toString();
    // Attendance is recorded for this term alone: Ama Owusu 54 of 60 days, or 90%, Kofi Mensah 80%
    // and Yaw Asare 100%. Esi Badu and Akua Boateng have no attendance row.
    made.term2 = backend
                     .sql(term, {made.year, QStringLiteral("Term 2"), QStringLiteral("2027-01-11"),
                                 QStringLiteral("2027-04-09")})
                     .first()
                     .toObject()
                     .value(QStringLiteral("id"))
                     .toString();
    made.basic7 = made.school.addClass(QStringLiteral("Basic 7"), 7);
    made.basic8 = made.school.addClass(QStringLiteral("Basic 8"), 8);
    // Holds just Ama Owusu's enrolment of the previous year, which gives her two enrolments. The
    // results join enrolments on the current year, so her marks go to Basic 7 and none to this
    // class.
    const QString basic6 = made.school.addClass(QStringLiteral("Basic 6"), 6);
    backend.sql(
        QStringLiteral("UPDATE public.classes SET active = false WHERE id = $1::uuid RETURNING id"),
        {basic6});
    // The positions must match $1 to $10 in values. All ten are uuids, so two swapped entries
    // would still pass the casts.
    const QStringList params{made.school.id,      made.year,     made.previousYear, made.term1,
                             made.term2,          made.basic7,   made.basic8,       basic6,
                             made.teacher.userId, science.userId};
    // The prefix defines v, which the statements read, and uses all ten parameters, so one list
    // fits even a statement that needs only the school.
    for (const char* statement : statements)
        backend.sql(values + QString::fromUtf8(statement), params);
    return made;
}

} // namespace velmora::test
