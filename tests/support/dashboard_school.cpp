/*
 * Builds a school row by row through SQL on the running test backend and can then enlarge it. Rows
 * are inserted in the order they refer to each other: people, classes and subjects first, then the
 * year and its terms, then assignments, periods and papers. The struct keeps only the ids that
 * later steps or tests need, and the methods after create change the database, not the struct.
 * Call lengthenLists before addResults, which finds its learners by the names given there.
 */
#include "tests/support/dashboard_school.h"

#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmora::test {

namespace {

// Runs a statement and returns the "id" of its first row, or an empty string when no row comes
// back. Statements therefore end in RETURNING id; when several rows are inserted, the ids after
// the first are dropped.
QString sql(const QString& statement, const QStringList& params) {
    const QJsonArray rows = TestBackend::get().sql(statement, params);
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("id")).toString();
}

} // namespace

DashboardSchool DashboardSchool::create(const QString& name) {
    DashboardSchool made;
    made.school = TestSchool::create(name);
    const QString& id = made.school.id;
    made.teacher = made.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Kofi Boateng"));
    made.classTeacher =
        made.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Efua Owusu"));

    for (const char* learner : {"Ama Mensah", "Yaw Darko", "Akosua Frimpong"})
        made.school.addStudent(QString::fromUtf8(learner));
    // This learner needs an INSERT of its own because addStudent is given only a name here, and
    // the status must differ.
    sql(QStringLiteral("INSERT INTO public.students (school_id, full_name, status) "
                       "VALUES ($1::uuid, 'Left Learner', 'withdrawn') RETURNING id"),
        {id});

    const QString basic7 = made.school.addClass(QStringLiteral("Basic 7"), 7);
    const QString basic8 = made.school.addClass(QStringLiteral("Basic 8"), 8);
    sql(QStringLiteral("INSERT INTO public.classes (school_id, name, level, active) "
                       "VALUES ($1::uuid, 'Basic 9', 9, false) RETURNING id"),
        {id});
    // Parameters travel as strings, so the flag is passed as "true" or "false" and cast to boolean
    // in the statement.
    const QString subject =
        QStringLiteral("INSERT INTO public.subjects (school_id, name, code, active) "
                       "VALUES ($1::uuid, $2, $3, $4::boolean) RETURNING id");
    const QString mathematics = sql(subject, {id, "Mathematics", "MATH", "true"});
    const QString science = sql(subject, {id, "Science", "SCI", "true"});
    // The id is not kept: no class offers French, and nothing below refers to it.
    sql(subject, {id, "French", "FRE", "false"});

    // One statement adds three offerings: $4 (Mathematics) is used for both classes, $5 (Science)
    // for Basic 7 only.
    sql(QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, subject_id) "
                       "VALUES ($1::uuid, $2::uuid, $4::uuid), ($1::uuid, $2::uuid, $5::uuid), "
                       "($1::uuid, $3::uuid, $4::uuid) RETURNING id"),
        {id, basic7, basic8, mathematics, science});
    // The VALUES list sets the head counts: each pair is one question, so adding or removing a
    // pair changes the figures tests compare against.
    sql(QStringLiteral("INSERT INTO public.question_bank (school_id, subject_id, class_id, source, "
                       "approved, created_by) SELECT $1::uuid, $2::uuid, $3::uuid, q.source, "
                       "q.approved, $4::uuid FROM (VALUES ('ai', false), ('ai', false), "
                       "('ai', true), ('manual', false)) AS q(source, approved) RETURNING id"),
        {id, mathematics, basic7, made.school.admin.userId});

    made.year = sql(QStringLiteral("INSERT INTO public.academic_years (school_id, name, "
                                   "is_current) VALUES ($1::uuid, '2026/2027', true) RETURNING id"),
                    {id});
    // An empty end date is turned into NULL before the cast, since an empty string is not a valid
    // date. Term 3 relies on this.
    const QString term =
        QStringLiteral("INSERT INTO public.terms (academic_year_id, name, start_date, end_date) "
                       "VALUES ($1::uuid, $2, $3::date, NULLIF($4, '')::date) RETURNING id");
    const QString term1 = sql(term, {made.year, "Term 1", "2026-09-08", "2026-12-18"});
    sql(term, {made.year, "Term 2", "2027-01-11", "2027-04-09"});
    made.term3 = sql(term, {made.year, "Term 3", "2027-05-03", ""});

    const QString assignment =
        QStringLiteral("INSERT INTO public.teacher_assignments "
                       "(school_id, teacher_user_id, class_id, subject_id, academic_year_id) "
                       "VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, $5::uuid) RETURNING id");
    sql(assignment, {id, made.teacher.userId, basic7, mathematics, made.year});
    sql(assignment, {id, made.teacher.userId, basic7, science, made.year});
    sql(assignment, {id, made.classTeacher.userId, basic8, mathematics, made.year});

    // The scheme id comes from a database function called inside the INSERT, so no scheme has to
    // be created beforehand.
    const QString period = QStringLiteral(
        "INSERT INTO public.assessment_periods (school_id, term_id, class_id, subject_id, "
        "scheme_id, status) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, "
        "velmora_private.seed_standard_scheme($1::uuid), $5) RETURNING id");
    // These two ids are kept because the examination papers below attach to them; the open Science
    // period gets no paper.
    const QString basic7Mathematics = sql(period, {id, term1, basic7, mathematics, "submitted"});
    const QString basic8Mathematics = sql(period, {id, term1, basic8, mathematics, "submitted"});
    sql(period, {id, term1, basic7, science, "open"});

    // The VALUES list pairs each paper with its period, $2 for Basic 7 and $3 for Basic 8. All
    // four last 60 minutes and carry 100 marks.
    sql(QStringLiteral("INSERT INTO public.exam_papers (school_id, assessment_period_id, title, "
                       "duration_minutes, total_marks, status, created_by) SELECT $1::uuid, "
                       "p.period, p.title, 60, 100, p.status, $4::uuid FROM (VALUES "
                       "($2::uuid, 'B7 Mathematics draft', 'draft'), "
                       "($2::uuid, 'B7 Mathematics in review', 'review'), "
                       "($2::uuid, 'B7 Mathematics published', 'published'), "
                       "($3::uuid, 'B8 Mathematics draft', 'draft')) AS p(period, title, status) "
                       "RETURNING id"),
        {id, basic7Mathematics, basic8Mathematics, made.school.admin.userId});
    return made;
}

void DashboardSchool::dateTerm3() const {
    sql(QStringLiteral("UPDATE public.terms SET end_date = '2027-07-30' WHERE id = $1::uuid "
                       "RETURNING id"),
        {term3});
}

// Call it once per school: a second call would add learners with the same names, and the enrolment
// step would pick up the earlier ones again.
void DashboardSchool::lengthenLists() const {
    const TestBackend& db = TestBackend::get();
    const QString& id = school.id;
    // Numbers are padded to two digits, so names sort in numeric order and later statements can
    // read the number back from the end of the name.
    db.sql(QStringLiteral("INSERT INTO public.students (school_id, full_name) SELECT $1::uuid, "
                          "'Walk Learner ' || lpad(n::text, 2, '0') FROM generate_series(1, 30) n "
                          "RETURNING id"),
           {id});
    // The last digit decides the class, as it has the same parity as the whole number: 07 goes to
    // Basic 8 and 30 to Basic 7, which gives 15 learners each.
    db.sql(QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                          "academic_year_id) SELECT $1::uuid, s.id, c.id, $2::uuid FROM "
                          "public.students s JOIN public.classes c ON c.school_id = s.school_id "
                          "AND c.name = CASE WHEN right(s.full_name, 1)::int % 2 = 0 THEN "
                          "'Basic 7' ELSE 'Basic 8' END WHERE s.school_id = $1::uuid AND "
                          "s.full_name LIKE 'Walk Learner %' RETURNING id"),
           {id, year});
    // The school's id is part of each address, which keeps the accounts of several schools in one
    // database apart and lets the next statement find exactly these 16.
    db.sql(QStringLiteral("INSERT INTO auth.users (email, email_confirmed_at) SELECT 'walk' || "
                          "lpad(n::text, 2, '0') || '.' || $1::text || '@example.com', now() FROM "
                          "generate_series(1, 16) n RETURNING id"),
           {id});
    // Each staff row takes the id of its account. The name's number is read from the address:
    // "walk" fills characters 1 to 4, so characters 5 and 6 are the digits.
    db.sql(QStringLiteral("INSERT INTO public.school_users (id, school_id, role, full_name) SELECT "
                          "id, $1::uuid, 'teacher', 'Walk Staff ' || substr(email, 5, 2) FROM "
                          "auth.users WHERE email LIKE 'walk__.' || $1::text || '@example.com' "
                          "RETURNING id"),
           {id});
    // Shared tail of the next two statements. It starts and ends with a space because it is joined
    // between other pieces, and it needs the school's id as $1 in both.
    const QString walkStaff = QStringLiteral(
        " FROM public.school_users WHERE school_id = $1::uuid AND full_name LIKE 'Walk Staff %' ");
    db.sql(QStringLiteral("INSERT INTO public.staff_profiles (staff_user_id, school_id) SELECT id, "
                          "$1::uuid") +
               walkStaff + QStringLiteral("RETURNING staff_user_id"),
           {id});
    // The number in the name sets the start, and the end is two days later: Walk Staff 03 is away
    // from day 3 to day 5 after today.
    db.sql(QStringLiteral("INSERT INTO public.staff_leave (school_id, staff_user_id, leave_type, "
                          "start_date, end_date) SELECT $1::uuid, id, 'annual', current_date + "
                          "right(full_name, 2)::int, current_date + right(full_name, 2)::int + 2") +
               walkStaff + QStringLiteral("RETURNING id"),
           {id});
    // Crossing 30 numbers with two users gives 60 tickets. Activity goes back one minute per
    // number, so ticket 01 is each user's most recent and ticket 30 the oldest.
    db.sql(QStringLiteral("INSERT INTO public.support_tickets (school_id, created_by, subject, "
                          "description, last_activity_at) SELECT $1::uuid, u.id, 'Walk ticket ' || "
                          "lpad(n::text, 2, '0'), 'A ticket of the walk.', now() - n * interval "
                          "'1 minute' FROM generate_series(1, 30) n, (VALUES ($2::uuid), "
                          "($3::uuid)) u(id) RETURNING id"),
           {id, school.admin.userId, teacher.userId});
}

void DashboardSchool::addResults() const {
    const TestBackend& db = TestBackend::get();
    // This must come before the results are inserted, because their status is taken from the
    // period's. Only submitted periods change, so Basic 7 Science stays open.
    db.sql(QStringLiteral("UPDATE public.assessment_periods SET status = 'approved' WHERE "
                          "school_id = $1::uuid AND status = 'submitted' RETURNING id"),
           {school.id});
    // The joins find the class, subject and terms by the names create gave them, and add one
    // period for each of the two terms.
    db.sql(QStringLiteral("INSERT INTO public.assessment_periods (school_id, term_id, class_id, "
                          "subject_id, scheme_id, status) SELECT $1::uuid, t.id, c.id, s.id, "
                          "velmora_private.seed_standard_scheme($1::uuid), 'approved' FROM "
                          "public.terms t JOIN public.classes c ON c.school_id = $1::uuid AND "
                          "c.name = 'Basic 7' JOIN public.subjects s ON s.school_id = $1::uuid AND "
                          "s.name = 'Mathematics' WHERE t.academic_year_id = $2::uuid AND t.name "
                          "IN ('Term 2', 'Term 3') RETURNING id"),
           {school.id, year});
    // Scores follow from the learner's number n: internal is 10 + n % 20 and exam is 30 + (n * 7)
    // % 40. Learner 07 gets 17 + 39 = 56, grade 5; learner 30 gets 20 + 40 = 60, grade 3. Totals
    // stay below 100. Every walk learner is crossed with every period of the school, whatever
    // class they are enrolled in, and has the same scores in each. Positions are ranked within a
    // period, so equal totals share one.
    db.sql(QStringLiteral(
               "INSERT INTO public.result_records (school_id, assessment_period_id, student_id, "
               "internal_score, exam_score, total_score, grade, position, status) SELECT "
               "p.school_id, p.id, s.id, v.internal, v.exam, v.internal + v.exam, CASE WHEN "
               "v.internal + v.exam >= 80 THEN '1' WHEN v.internal + v.exam >= 70 THEN '2' WHEN "
               "v.internal + v.exam >= 60 THEN '3' WHEN v.internal + v.exam >= 50 THEN '5' ELSE "
               "'7' END, rank() OVER (PARTITION BY p.id ORDER BY v.internal + v.exam DESC), CASE "
               "WHEN p.status = 'approved' THEN 'approved' ELSE 'calculated' END FROM "
               "public.assessment_periods p JOIN public.students s ON s.school_id = p.school_id "
               "AND s.full_name LIKE 'Walk Learner %' CROSS JOIN LATERAL (SELECT 10 + "
               "right(s.full_name, 2)::int % 20 AS internal, 30 + right(s.full_name, 2)::int * 7 "
               "% 40 AS exam) v WHERE p.school_id = $1::uuid RETURNING id"),
           {school.id});
}

} // namespace velmora::test
