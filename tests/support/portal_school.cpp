/*
 * Fills a new school through SQL statements sent straight to the test database, each using the ids
 * that earlier ones returned: year, class and learners first, then term, subject and period, then
 * results, and last the parent's account and access. The results are written as finished rows, so
 * no calculation runs. The returned struct keeps the ids that tests need, and link and unlink
 * later change which learners the parent's access covers.
 */
#include "tests/support/portal_school.h"

#include "tests/support/test_backend.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

namespace velmora::test {

namespace {

// Relies on the statement ending in RETURNING id. If no row came back, the result is an empty
// string, which then travels on into the statements that follow.
QString idOf(const QJsonArray& rows) {
    return rows.at(0).toObject().value(QStringLiteral("id")).toString();
}

} // namespace

PortalSchool PortalSchool::create(const QString& name) {
    const TestBackend& db = TestBackend::get();
    PortalSchool made;
    made.school = TestSchool::create(name);
    const QString school = made.school.id;
    const QString year = made.school.addYear(QStringLiteral("2026/2027"));
    db.sql("UPDATE public.academic_years SET is_current = true WHERE id = $1 RETURNING id", {year});
    const QString klass = made.school.addClass(QStringLiteral("Basic 4"), 4);
    made.ama = made.school.addStudent(QStringLiteral("Ama Mensah"));
    made.kofi = made.school.addStudent(QStringLiteral("Kofi Mensah"));
    // Both dates derive from the one date parameter, so today falls inside the term whenever the
    // test runs: on 15 June it spans 16 May to 15 July.
    made.term = idOf(db.sql("INSERT INTO public.terms (academic_year_id, name, start_date, "
                            "end_date) VALUES ($1, 'Term 1', $2::date - 30, $2::date + 30) "
                            "RETURNING id",
                            {year, QDate::currentDate().toString(Qt::ISODate)}));
    const QString math = idOf(db.sql("INSERT INTO public.subjects (school_id, name, code) VALUES "
                                     "($1, 'Mathematics', 'MATH') RETURNING id",
                                     {school}));
    db.sql("INSERT INTO public.class_subjects (school_id, class_id, subject_id) VALUES ($1, $2, "
           "$3) RETURNING class_id",
           {school, klass, math});
    // The scheme is picked by the SELECT, so the school must already have one; with none, no
    // period is inserted. LIMIT 1 keeps it to a single period if there are several.
    const QString period =
        idOf(db.sql("INSERT INTO public.assessment_periods (school_id, term_id, class_id, "
                    "subject_id, scheme_id) SELECT $1, $2, $3, $4, id FROM "
                    "public.assessment_schemes WHERE school_id = $1 LIMIT 1 RETURNING id",
                    {school, made.term, klass, math}));
    // Only the examination mark differs. With the fixed internal score of 24 the totals are 24 +
    // 50 = 74 for Ama and 24 + 34 = 58 for Kofi; grade, position and proficiency are the same
    // literals for both.
    for (const auto& [learner, exam] :
         {std::pair{made.ama, QStringLiteral("50")}, std::pair{made.kofi, QStringLiteral("34")}}) {
        db.sql("INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
               "academic_year_id) VALUES ($1, $2, $3, $4) RETURNING id",
               {school, learner, klass, year});
        db.sql("INSERT INTO public.result_records (school_id, assessment_period_id, student_id, "
               "internal_score, exam_score, total_score, grade, position, proficiency, status) "
               "VALUES ($1, $2, $3, 24, $4::numeric, 24 + $4::numeric, '2', 1, 'Very good', "
               "'approved') RETURNING id",
               {school, period, learner, exam});
    }
    db.sql("UPDATE public.assessment_periods SET status = 'approved' WHERE id = $1 RETURNING id",
           {period});
    // Attendance and the report go to Ama alone, which leaves Kofi as the learner with results but
    // neither of these.
    db.sql("INSERT INTO public.attendance_records (school_id, student_id, term_id, present_days, "
           "school_days) VALUES ($1, $2, $3, 45, 60) RETURNING id",
           {school, made.ama, made.term});
    db.sql("INSERT INTO public.learner_reports (school_id, student_id, term_id, conduct, "
           "published_at) VALUES ($1, $2, $3, 'Respectful', now()) RETURNING id",
           {school, made.ama, made.term});

    // A fresh address for each school keeps repeated runs from colliding. The access row below
    // stores this address and no user id, so the two must stay equal for the account to match its
    // access.
    made.parent.email = TestBackend::uniqueEmail(QStringLiteral("parent"));
    made.parent.password = QStringLiteral("parent-password-1");
    made.parent.userId = db.createUser(made.parent.email, made.parent.password);
    made.access = idOf(db.sql("INSERT INTO public.portal_access (school_id, email, full_name, "
                              "role, status) VALUES ($1, $2, 'Akosua Mensah', 'guardian', "
                              "'active') RETURNING id",
                              {school, made.parent.email}));
    // link reads made.access, so the access row has to exist by now. Kofi is linked before Ama,
    // the reverse of the order they were created in and of the alphabet.
    made.link(made.kofi);
    made.link(made.ama);
    return made;
}

// Works on the stored access id, so it can be called only on a school that create has returned or,
// as there, once access is set.
void PortalSchool::link(const QString& learner) const {
    TestBackend::get().sql("INSERT INTO public.portal_access_students (portal_access_id, "
                           "student_id) VALUES ($1, $2) RETURNING student_id",
                           {access, learner});
}

// Removes just the link; the learner, the results and the parent's access stay, so link can
// restore it.
void PortalSchool::unlink(const QString& learner) const {
    TestBackend::get().sql("DELETE FROM public.portal_access_students WHERE portal_access_id = $1 "
                           "AND student_id = $2 RETURNING student_id",
                           {access, learner});
}

} // namespace velmora::test
