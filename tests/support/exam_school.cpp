/*
 * Sets up a school for examination papers through SQL on the running test backend. create inserts
 * the rows in the order they refer to each other and keeps the ids, which addBankQuestion and the
 * tests then use. Both classes get the same subject and a period, but only one is assigned to the
 * teacher, so tests have a case on each side of that teacher's scope.
 */
#include "tests/support/exam_school.h"

#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmora::test {

namespace {

// Returns the "id" of the first row, or an empty string when the statement returns none. Inserts
// whose id is not needed call the backend directly.
QString insertedId(const QString& statement, const QStringList& params) {
    const QJsonArray rows = TestBackend::get().sql(statement, params);
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("id")).toString();
}

} // namespace

ExamSchool ExamSchool::create(const QString& name) {
    ExamSchool exams;
    exams.school = TestSchool::create(name);
    const QString& school = exams.school.id;
    exams.teacher = exams.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Ama Mensah"));
    exams.yearId = exams.school.addYear(QStringLiteral("2026/2027"));
    exams.termId = insertedId(
        QStringLiteral("INSERT INTO public.terms (academic_year_id, name, start_date, end_date) "
                       "VALUES ($1::uuid, 'Term 1', '2026-09-08', '2026-12-18') RETURNING id"),
        {exams.yearId});
    exams.basic7 = exams.school.addClass(QStringLiteral("Basic 7"), 7);
    exams.basic8 = exams.school.addClass(QStringLiteral("Basic 8"), 8);
    exams.mathematics =
        insertedId(QStringLiteral("INSERT INTO public.subjects (school_id, name, code) "
                                  "VALUES ($1::uuid, 'Mathematics', 'MATH') RETURNING id"),
                   {school});
    // Both periods below share this one scheme.
    const QString scheme =
        insertedId(QStringLiteral("INSERT INTO public.assessment_schemes (school_id, name) "
                                  "VALUES ($1::uuid, 'Standard') RETURNING id"),
                   {school});
    for (const QString& classId : {exams.basic7, exams.basic8}) {
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, subject_id) "
                           "VALUES ($1::uuid, $2::uuid, $3::uuid) RETURNING id"),
            {school, classId, exams.mathematics});
    }
    const QString period = QStringLiteral(
        "INSERT INTO public.assessment_periods (school_id, term_id, class_id, subject_id, "
        "scheme_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, $5::uuid) RETURNING id");
    exams.basic7Period =
        insertedId(period, {school, exams.termId, exams.basic7, exams.mathematics, scheme});
    exams.basic8Period =
        insertedId(period, {school, exams.termId, exams.basic8, exams.mathematics, scheme});
    // This single assignment is what puts basic7Period within the teacher's scope and leaves
    // basic8Period outside it. A second one for Basic 8 would remove that difference.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.teacher_assignments (school_id, teacher_user_id, "
                       "class_id, subject_id, academic_year_id) VALUES ($1::uuid, $2::uuid, "
                       "$3::uuid, $4::uuid, $5::uuid) RETURNING id"),
        {school, exams.teacher.userId, exams.basic7, exams.mathematics, exams.yearId});
    return exams;
}

// The creation time is now plus one second for each question the school already has: the first
// gets no offset, the third two seconds. Questions added in quick succession therefore still have
// a definite order. optionsJson must be valid JSON, since it is cast to jsonb; the text "null" is
// stored as an SQL NULL, not as a JSON null. The question's author is the school's administrator.
QString ExamSchool::addBankQuestion(const QString& text, bool approved, const QString& type,
                                    const QString& marks, const QString& optionsJson) const {
    // Each question is a second newer than every earlier one of the school.
    return insertedId(
        QStringLiteral(
            "INSERT INTO public.question_bank (school_id, subject_id, class_id, question_text, "
            "question_type, marks, options, approved, created_by, created_at) "
            "VALUES ($1::uuid, $2::uuid, $3::uuid, $4, $5, $6::numeric, "
            "nullif($7::jsonb, 'null'::jsonb), $8::boolean, "
            "$9::uuid, now() + make_interval(secs => (SELECT count(*) FROM public.question_bank "
            "WHERE school_id = $1::uuid))) RETURNING id"),
        {school.id, mathematics, basic7, text, type, marks, optionsJson,
         approved ? QStringLiteral("true") : QStringLiteral("false"), school.admin.userId});
}

} // namespace velmora::test
