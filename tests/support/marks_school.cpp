/*
 * Builds a school for mark entry row by row in SQL, each insert giving back the id that later rows
 * refer to. create() therefore has a fixed order: the year before its terms, the class and subject
 * before the assignment, the scheme before its components. The ids stay in the struct, where
 * addPeriod() takes them to open a period; storeMark() and storedMarks() then write and read the
 * marks of that period.
 */
#include "tests/support/marks_school.h"

#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmora::test {

namespace {

// The value goes through a variant, so a number in the column comes back as text too. No rows give
// an empty string.
QString first(const QJsonArray& rows, const QString& column = QStringLiteral("id")) {
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(column).toVariant().toString();
}

// Adds the RETURNING clause itself, so a statement must end without one or a semicolon, and its
// table must have an id column.
QString insert(const QString& statement, const QStringList& params) {
    return first(TestBackend::get().sql(statement + QStringLiteral(" RETURNING id"), params));
}

} // namespace

MarksSchool MarksSchool::create(const QStringList& learners, const QString& name) {
    const TestBackend& backend = TestBackend::get();
    MarksSchool made;
    made.school = TestSchool::create(name);
    made.teacher = made.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Abena Teacher"));
    made.yearId = made.school.addYear(QStringLiteral("2026/2027"));
    made.termId = insert(QStringLiteral("INSERT INTO public.terms (academic_year_id, name) "
                                        "VALUES ($1::uuid, 'Term 1')"),
                         {made.yearId});
    made.secondTermId = insert(QStringLiteral("INSERT INTO public.terms (academic_year_id, name) "
                                              "VALUES ($1::uuid, 'Term 2')"),
                               {made.yearId});
    made.classId = made.school.addClass(QStringLiteral("Basic 7 Gold"), 7);
    made.subjectId = insert(QStringLiteral("INSERT INTO public.subjects (school_id, name, code) "
                                           "VALUES ($1::uuid, 'Mathematics', 'MATH')"),
                            {made.school.id});
    // Makes Mathematics a subject of this class; the subject row alone belongs only to the school.
    insert(QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, subject_id) "
                          "VALUES ($1::uuid, $2::uuid, $3::uuid)"),
           {made.school.id, made.classId, made.subjectId});
    made.assignmentId =
        insert(QStringLiteral("INSERT INTO public.teacher_assignments (school_id, teacher_user_id, "
                              "class_id, subject_id, academic_year_id) VALUES ($1::uuid, $2::uuid, "
                              "$3::uuid, $4::uuid, $5::uuid)"),
               {made.school.id, made.teacher.userId, made.classId, made.subjectId, made.yearId});
    // The scheme and its components are looked up, not inserted: they must be there once the
    // school is made. If the scheme were missing, its id would be empty and the two lookups after
    // it would have nothing to go by.
    made.schemeId = first(backend.sql(
        QStringLiteral("SELECT id FROM public.assessment_schemes WHERE school_id = $1::uuid AND "
                       "kind = 'sba_30_70'"),
        {made.school.id}));
    // The components are told apart by their place in the scheme: 1 is the class score, 2 the
    // examination.
    made.classScoreId = first(backend.sql(
        QStringLiteral("SELECT id FROM public.assessment_components WHERE scheme_id = $1::uuid "
                       "AND sequence_no = 1"),
        {made.schemeId}));
    made.examId = first(backend.sql(
        QStringLiteral("SELECT id FROM public.assessment_components WHERE scheme_id = $1::uuid "
                       "AND sequence_no = 2"),
        {made.schemeId}));
    // Each learner is enrolled for the same class and year as the teacher's assignment. Ids are
    // appended in the order of the names, so learnerIds[0] belongs to the first name.
    for (const QString& learner : learners) {
        const QString id = made.school.addStudent(learner);
        insert(QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, "
                              "class_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                              "$4::uuid)"),
               {made.school.id, id, made.classId, made.yearId});
        made.learnerIds.append(id);
    }
    return made;
}

// Names no status, so the period starts with the default of the column.
QString MarksSchool::addPeriod(const QString& term) const {
    return insert(QStringLiteral("INSERT INTO public.assessment_periods (school_id, term_id, "
                                 "class_id, subject_id, scheme_id) VALUES ($1::uuid, $2::uuid, "
                                 "$3::uuid, $4::uuid, $5::uuid)"),
                  {school.id, term, classId, subjectId, schemeId});
}

// One cell is a period, a learner and a component. Storing "24" and then "26" in the same cell
// leaves one row with 26, and either way a row is returned. The score travels as text and is cast
// to numeric in the database, so it is not rounded through a double.
void MarksSchool::storeMark(const QString& periodId, const QString& learnerId,
                            const QString& componentId, const QString& rawScore) const {
    insert(QStringLiteral("INSERT INTO public.scores (school_id, assessment_period_id, student_id, "
                          "component_id, raw_score) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                          "$4::uuid, $5::numeric) ON CONFLICT (assessment_period_id, student_id, "
                          "component_id) DO UPDATE SET raw_score = excluded.raw_score"),
           {school.id, periodId, learnerId, componentId, rawScore});
}

// The mark is text as the database writes its numeric, so compare it with that form. The conflict
// target in storeMark() needs a cell to be unique, so no row here replaces another in the map.
QMap<QString, QString> MarksSchool::storedMarks(const QString& periodId) const {
    QMap<QString, QString> marks;
    const QJsonArray rows = TestBackend::get().sql(
        QStringLiteral("SELECT student_id::text || '::' || component_id::text AS cell, "
                       "raw_score::text AS mark FROM public.scores WHERE assessment_period_id = "
                       "$1::uuid"),
        {periodId});
    for (const QJsonValue& row : rows)
        marks.insert(row.toObject().value(QStringLiteral("cell")).toString(),
                     row.toObject().value(QStringLiteral("mark")).toString());
    return marks;
}

// Empty when no period has this id.
QString MarksSchool::periodStatus(const QString& periodId) const {
    return first(
        TestBackend::get().sql(
            QStringLiteral("SELECT status FROM public.assessment_periods WHERE id = $1::uuid"),
            {periodId}),
        QStringLiteral("status"));
}

} // namespace velmora::test
