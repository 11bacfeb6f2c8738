/*
 * Creates a school by way of TestSchool, then fills in the rest with SQL on the test backend,
 * keeping the id of each row that later steps or a test need. The order in create() matters: the
 * terms need the year's id, and the class subjects and teaching assignments need the ids of the
 * classes, the subject and the staff. period() writes nothing to the database and only combines
 * the stored year and subject with its arguments.
 */
#include "tests/support/timetable_school.h"

#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmora::test {

namespace {

// Returns the "id" of the first row, which is why each statement here ends in RETURNING id, even
// where the result is dropped. A statement that returns no row, such as an UPDATE that matches
// nothing, gives an empty string.
QString sql(const char* statement, const QStringList& params) {
    const QJsonArray rows = TestBackend::get().sql(QString::fromLatin1(statement), params);
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("id")).toString();
}

} // namespace

TimetableSchool TimetableSchool::create(const QString& name) {
    TimetableSchool made;
    made.school = TestSchool::create(name);
    made.teacher = made.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Ama Teacher"));
    made.classTeacher =
        made.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Kofi Class"));
    made.year = made.school.addYear(QStringLiteral("2026/2027"));
    sql("UPDATE public.academic_years SET is_current = true WHERE id = $1::uuid RETURNING id",
        {made.year});
    // The two terms leave a gap: 19 December 2026 to 10 January 2027 lies in neither.
    made.term1 =
        sql("INSERT INTO public.terms (academic_year_id, name, start_date, end_date) VALUES "
            "($1::uuid, 'Term 1', '2026-09-07', '2026-12-18') RETURNING id",
            {made.year});
    made.term2 =
        sql("INSERT INTO public.terms (academic_year_id, name, start_date, end_date) VALUES "
            "($1::uuid, 'Term 2', '2027-01-11', '2027-04-09') RETURNING id",
            {made.year});
    made.basic7 = made.school.addClass(QStringLiteral("Basic 7"), 7);
    made.basic8 = made.school.addClass(QStringLiteral("Basic 8"), 8);
    made.maths = sql("INSERT INTO public.subjects (school_id, name, code) VALUES ($1::uuid, "
                     "'Mathematics', 'MATH') "
                     "RETURNING id",
                     {made.school.id});
    for (const QString& aClass : {made.basic7, made.basic8})
        sql("INSERT INTO public.class_subjects (school_id, class_id, subject_id) VALUES ($1::uuid, "
            "$2::uuid, "
            "$3::uuid) RETURNING id",
            {made.school.id, aClass, made.maths});
    // Two staff members times two classes make four assignments, so a period() for either person
    // in either class has a matching one.
    for (const QString& staff : {made.teacher.userId, made.classTeacher.userId})
        for (const QString& aClass : {made.basic7, made.basic8})
            sql("INSERT INTO public.teacher_assignments (school_id, teacher_user_id, class_id, "
                "subject_id, "
                "academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, $5::uuid) "
                "RETURNING id",
                {made.school.id, staff, aClass, made.maths, made.year});
    return made;
}

app::timetable::PeriodValues TimetableSchool::period(const QString& teacherId,
                                                     const QString& classId, int weekday,
                                                     const char* start, const char* end,
                                                     std::optional<QString> term,
                                                     const char* status) const {
    app::timetable::PeriodValues values;
    values.academicYearId = year;
    // With the default nullopt the period names no term, only the year.
    values.termId = std::move(term);
    values.classId = classId;
    values.subjectId = maths;
    values.teacherId = teacherId;
    values.weekday = weekday;
    values.startTime = QString::fromLatin1(start);
    values.endTime = QString::fromLatin1(end);
    values.status = QString::fromLatin1(status);
    return values;
}

} // namespace velmora::test
