/*
 * Builds a school up to the point where marks can be entered, then offers the steps a result goes
 * through. create makes the rows in order of dependence and keeps their ids. A test then stores
 * marks with mark, has calculate turn them into results, and moves the period on with setStatus.
 * Learners are addressed by their index in the list given to create. Everything except the
 * calculation is sent as SQL to the test database.
 */
#include "tests/support/results_school.h"

#include "platform/backend/backend_client.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmora::test {

namespace {

// No rows give an empty string. A column that holds a JSON number also reads as empty here, which
// is why outboxMessages converts its count itself.
QString firstValue(const QJsonArray& rows, const QString& column = QStringLiteral("id")) {
    return rows.isEmpty() ? QString() : rows.first().toObject().value(column).toString();
}

// Fits any statement that returns a column named id, so setStatus uses it for an UPDATE too.
QString insert(const QString& statement, const QStringList& params) {
    return firstValue(TestBackend::get().sql(statement, params));
}

} // namespace

ResultsSchool ResultsSchool::create(const QString& name, const QStringList& learnerNames) {
    ResultsSchool made;
    made.school = TestSchool::create(name);
    made.teacher = made.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Kofi Boateng"));
    const QString& school = made.school.id;
    made.year = made.school.addYear(QStringLiteral("2026/2027"));
    made.term = insert(QStringLiteral("INSERT INTO public.terms (academic_year_id, name) "
                                      "VALUES ($1::uuid, 'Term 1') RETURNING id"),
                       {made.year});
    made.classId = made.school.addClass(QStringLiteral("Basic 7"), 7);
    const QString subject = QStringLiteral("INSERT INTO public.subjects (school_id, name, code) "
                                           "VALUES ($1::uuid, $2, $3) RETURNING id");
    made.mathematics =
        insert(subject, {school, QStringLiteral("Mathematics"), QStringLiteral("MATH")});
    made.science = insert(subject, {school, QStringLiteral("Science"), QStringLiteral("SCI")});
    // unnest turns the two subject ids into two rows, so one statement attaches both subjects to
    // the class.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, subject_id) "
                       "SELECT $1::uuid, $2::uuid, s FROM unnest(ARRAY[$3, $4]::uuid[]) s "
                       "RETURNING id"),
        {school, made.classId, made.mathematics, made.science});
    // The assignment covers Mathematics only; Science stays without a teacher, which gives tests a
    // subject this teacher is not assigned to.
    insert(QStringLiteral("INSERT INTO public.teacher_assignments "
                          "(school_id, teacher_user_id, class_id, subject_id, academic_year_id) "
                          "VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, $5::uuid) RETURNING id"),
           {school, made.teacher.userId, made.classId, made.mathematics, made.year});
    // Each id is appended in the order of the names, since mark and addGuardian take a learner's
    // position in this list.
    for (const QString& learner : learnerNames) {
        const QString id = made.school.addStudent(learner);
        insert(QStringLiteral("INSERT INTO public.student_enrolments "
                              "(school_id, student_id, class_id, academic_year_id) "
                              "VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id"),
               {school, id, made.classId, made.year});
        made.learners.append(id);
    }
    // Used for both subjects. The scheme is looked up by kind within the school; if there is none,
    // nothing is inserted and the period's id stays empty.
    const QString period = QStringLiteral(
        "INSERT INTO public.assessment_periods (school_id, term_id, class_id, subject_id, "
        "scheme_id) "
        "SELECT $1::uuid, $2::uuid, $3::uuid, $4::uuid, id FROM public.assessment_schemes "
        "WHERE school_id = $1::uuid AND kind = 'sba_30_70' RETURNING id");
    made.mathematicsPeriod = insert(period, {school, made.term, made.classId, made.mathematics});
    made.sciencePeriod = insert(period, {school, made.term, made.classId, made.science});
    return made;
}

// learner is an index into learners and must be in range. The class score goes to the scheme's
// component 1 and the examination to component 2, so mark(period, 0, 24, std::nullopt) stores a
// single row, 24 for component 1.
void ResultsSchool::mark(const QString& period, int learner, std::optional<double> classScore,
                         std::optional<double> exam) const {
    const QList<std::pair<int, std::optional<double>>> marks{{1, classScore}, {2, exam}};
    for (const auto& [sequence, score] : marks) {
        // Tests whether a mark is present, not its value, so a mark of 0 is stored.
        if (!score)
            continue;
        // The join finds the component through the period's own scheme, so callers need no
        // component ids. Ten significant digits carry a mark such as 12.345678 unchanged, where
        // the default of six would send 12.3457.
        insert(
            QStringLiteral("INSERT INTO public.scores "
                           "(school_id, assessment_period_id, student_id, component_id, raw_score) "
                           "SELECT p.school_id, p.id, $2::uuid, c.id, $4::numeric "
                           "FROM public.assessment_periods p JOIN public.assessment_components c "
                           "ON c.scheme_id = p.scheme_id AND c.sequence_no = $3::integer "
                           "WHERE p.id = $1::uuid RETURNING id"),
            {period, learners.at(learner), QString::number(sequence),
             QString::number(*score, 'g', 10)});
    }
}

// Goes through the administrator's client and the backend's own function instead of plain SQL, so
// the results come from the backend's calculation. Marks have to be stored before this call to
// count.
void ResultsSchool::calculate(const QString& period) const {
    const QJsonObject args{{QStringLiteral("p_period_id"), period}};
    runTask(school.admin.client->rpc(QStringLiteral("recalculate_assessment_period"), args));
}

// Writes the column directly, with no step of the app in between. An id that matches no period
// changes nothing and reports nothing.
void ResultsSchool::setStatus(const QString& period, const QString& status) const {
    insert(QStringLiteral("UPDATE public.assessment_periods SET status = $2 WHERE id = $1::uuid "
                          "RETURNING id"),
           {period, status});
}

// Reads the database afresh on each call, so it shows changes made through the app as well; an
// unknown period gives an empty string.
QString ResultsSchool::status(const QString& period) const {
    return firstValue(
        TestBackend::get().sql(
            QStringLiteral("SELECT status FROM public.assessment_periods WHERE id = $1::uuid"),
            {period}),
        QStringLiteral("status"));
}

// Makes the account first, since the link needs its id. Each call uses a new e-mail address, so
// one learner can be given several guardians.
void ResultsSchool::addGuardian(int learner, const QString& phone) const {
    const QString account =
        insert(QStringLiteral("INSERT INTO public.portal_access "
                              "(school_id, email, phone, sms_opt_in, full_name, role, status) "
                              "VALUES ($1::uuid, $2, $3, true, 'Guardian', 'guardian', 'active') "
                              "RETURNING id"),
               {school.id, TestBackend::uniqueEmail(QStringLiteral("guardian")), phone});
    // The returned column is renamed to id because insert reads its result under that name.
    insert(
        QStringLiteral("INSERT INTO public.portal_access_students (portal_access_id, student_id) "
                       "VALUES ($1::uuid, $2::uuid) RETURNING portal_access_id AS id"),
        {account, learners.at(learner)});
}

// An empty key makes the first half of the OR true and so counts all the school's messages.
// count(*) yields a row even for an empty outbox, so 0 means no messages and -1 means the query
// gave no row.
int ResultsSchool::outboxMessages(const QString& requestKey) const {
    const QJsonArray rows = TestBackend::get().sql(
        QStringLiteral("SELECT count(*) AS messages FROM velmora_private.sms_outbox "
                       "WHERE school_id = $1::uuid AND ($2 = '' OR request_key::text = $2)"),
        {school.id, requestKey});
    return rows.isEmpty() ? -1 : rows.first().toObject().value(QStringLiteral("messages")).toInt();
}

} // namespace velmora::test
