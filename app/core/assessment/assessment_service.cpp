/*
 * Reads and writes a school's assessment data through the backend client: teaching scopes,
 * periods, learners, scores and blueprints. Some methods read the caller first and then query that
 * caller's school; others send a MySchool::ownRows query beside the caller's row and judge the
 * caller when both are back, which saves a round trip. Period rows from scopesAndPeriod, period
 * and periodSheet pass through withComponents, so their components are found in one place and
 * order. Marks, term preparation and blueprints are saved by server functions, while createPeriod
 * checks the assignment, term and subject here before it inserts.
 */
#include "app/core/assessment/assessment_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/service_support.h"
#include "app/core/common/status_move.h"
#include "app/core/common/when_all.h"
#include "app/core/staff/assignment_order.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QSet>
#include <algorithm>
#include <tuple>

namespace velmora::app::assessment {

using backend::BackendClient;
using backend::QueryBuilder;

namespace {

const QString scopeColumns = QStringLiteral(
    "id,teacher_user_id,class_id,subject_id,academic_year_id,school_users(full_name),"
    "classes(name,level),subjects(name,code),academic_years(name)");
// The columns of scopeColumns plus is_current of the academic year, which scopesAndPeriod reads
// and allAssignments does not.
const QString teacherScopeColumns = QStringLiteral(
    "id,teacher_user_id,class_id,subject_id,academic_year_id,school_users(full_name),"
    "classes(name,level),subjects(name,code),academic_years(name,is_current)");
// What adminContextRows needs to build a scope row from a period; the academic year is reached
// through the term.
const QString adminPeriodColumns =
    QStringLiteral("id,class_id,subject_id,classes(name,level),subjects(name,code),"
                   "terms(academic_year_id,academic_years(name,is_current))");
// The inner join on terms makes the year filter in periodsForAssignment drop the period itself;
// with a plain embed the period would stay, with an empty term.
const QString periodListColumns = QStringLiteral(
    "id,term_id,class_id,subject_id,scheme_id,status,terms!inner(id,name,academic_year_id,"
    "academic_years(name)),assessment_schemes(name,phase)");
// The components arrive nested inside the scheme, and withComponents lifts them out. periodSheet
// appends the scores to this same list.
const QString periodColumns =
    QStringLiteral("*,terms(id,name,academic_year_id,academic_years(name)),classes(name,level),"
                   "subjects(name,code),assessment_schemes(name,phase,assessment_components(*))");
// Used both for the direct read in scores and for the embedded one in periodSheet, so score rows
// have the same fields either way.
const QString scoreColumns = QStringLiteral("id,student_id,component_id,raw_score,updated_at");
const QString enrolmentColumns =
    QStringLiteral("student_id,students(id,full_name,student_code,gender)");
const QString blueprintColumns = QStringLiteral(
    "id,assessment_period_id,curriculum_framework_id,purpose,mode,duration_minutes,total_marks,"
    "curriculum_version,teacher_notes,nacca_curriculum_frameworks(code,name,phase_name,source_url),"
    "assessment_blueprint_items(*)");

// Answers "" for a missing key, for null and for a value that is not a string, such as a number.
// Ids therefore have to arrive as JSON strings to be compared or matched here.
QString text(const QJsonObject& row, const QString& key) {
    const QJsonValue value = row.value(key);
    return value.isString() ? value.toString() : QString();
}

// The components with the highest sequence number first.
QJsonArray componentsLastFirst(const QJsonArray& components) {
    QList<QJsonObject> rows;
    for (const QJsonValue& component : components)
        rows.append(component.toObject());
    // Sequence numbers 1, 3, 2 come out as 3, 2, 1. Equal numbers keep the order of the reply
    // because the sort is stable, and a missing number counts as 0.
    std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("sequence_no")).toDouble() >
               b.value(QStringLiteral("sequence_no")).toDouble();
    });
    QJsonArray ordered;
    for (const QJsonObject& row : rows)
        ordered.append(row);
    return ordered;
}

// The period row with its scheme's components moved under "assessment_components", the highest
// sequence number first.
QJsonObject withComponents(QJsonObject row) {
    // Stops with an error instead of passing on a period without components. The row must have
    // been read with its scheme_id, which the "*" in periodColumns provides.
    if (text(row, QStringLiteral("scheme_id")).isEmpty())
        throw PlainError(QStringLiteral("The assessment period has no scheme."));
    QJsonObject scheme = row.value(QStringLiteral("assessment_schemes")).toObject();
    // take removes the components from this copy of the scheme, and the copy is then written back,
    // so the result holds them only once.
    QJsonArray components = scheme.take(QStringLiteral("assessment_components")).toArray();
    row.insert(QStringLiteral("assessment_schemes"), scheme);
    row.insert(QStringLiteral("assessment_components"), componentsLastFirst(components));
    return row;
}

// Builds the query without sending it, so that periodSheet can run it beside other reads and
// enrolledStudents can hand it to readOwnSchool, both with the same columns and order.
QueryBuilder enrolmentsRead(BackendClient& client, const QString& classId, const QString& yearId) {
    QueryBuilder read =
        MySchool::ownRows(client, QStringLiteral("student_enrolments"), enrolmentColumns);
    read.eq(QStringLiteral("class_id"), classId)
        .eq(QStringLiteral("academic_year_id"), yearId)
        .order(QStringLiteral("student_id"), false);
    return read;
}

// Stands in for a list read that is not needed: it yields an empty array without a request, so
// whenAll can wait for the same set of tasks either way.
QCoro::Task<QJsonArray> noRows() {
    co_return QJsonArray();
}

QCoro::Task<std::optional<QJsonObject>> noRow() {
    co_return std::nullopt;
}

// The score rows of the given learners and components.
QJsonArray scoresOf(const QJsonArray& rows, const QJsonArray& learners,
                    const QJsonArray& components) {
    QSet<QString> learnerIds;
    for (const QJsonValue& learner : learners)
        learnerIds.insert(text(learner.toObject(), QStringLiteral("student_id")));
    QSet<QString> componentIds;
    for (const QJsonValue& component : components)
        componentIds.insert(text(component.toObject(), QStringLiteral("id")));
    QJsonArray kept;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        // Both ids must match: a score of a learner who is not in the list, or for a component
        // outside the scheme, is dropped. With no learners or no components nothing is kept.
        if (learnerIds.contains(text(row, QStringLiteral("student_id"))) &&
            componentIds.contains(text(row, QStringLiteral("component_id"))))
            kept.append(row);
    }
    return kept;
}

// The separator keeps neighbouring ids apart: "a" with "bc" starts "a::bc", while "ab" with "c"
// starts "ab::c".
QString scopeKey(const QString& classId, const QString& subjectId, const QString& yearId) {
    return classId + QStringLiteral("::") + subjectId + QStringLiteral("::") + yearId;
}

// The scope rows an administrator needs for periods that no assignment covers.
QJsonArray adminContextRows(const QJsonArray& assignments, const QJsonArray& periods,
                            const QString& userId) {
    QSet<QString> known;
    for (const QJsonValue& value : assignments) {
        const QJsonObject row = value.toObject();
        known.insert(scopeKey(text(row, QStringLiteral("class_id")),
                              text(row, QStringLiteral("subject_id")),
                              text(row, QStringLiteral("academic_year_id"))));
    }
    QJsonArray rows;
    for (const QJsonValue& value : periods) {
        const QJsonObject period = value.toObject();
        const QJsonObject term = period.value(QStringLiteral("terms")).toObject();
        const QString yearId = text(term, QStringLiteral("academic_year_id"));
        // Without a year there is no complete scope to build or compare, so the period adds no
        // row.
        if (yearId.isEmpty())
            continue;
        const QString classId = text(period, QStringLiteral("class_id"));
        const QString subjectId = text(period, QStringLiteral("subject_id"));
        const QString key = scopeKey(classId, subjectId, yearId);
        if (known.contains(key))
            continue;
        // Later periods of the same scope are skipped from here on; three terms of one class,
        // subject and year give one row, not three.
        known.insert(key);
        // A missing year is stored below as an explicit null, because an undefined value would
        // leave the key out of the object.
        const QJsonValue years = term.value(QStringLiteral("academic_years"));
        // The row has the shape of a teacherScopeColumns row, so it can stand in one list with
        // real assignments. Its id is the prefix and the scope key, not the id of a stored
        // assignment, and the caller takes the teacher's place.
        rows.append(QJsonObject{
            {QStringLiteral("id"), AssessmentService::adminContextPrefix + key},
            {QStringLiteral("teacher_user_id"), userId},
            {QStringLiteral("class_id"), classId},
            {QStringLiteral("subject_id"), subjectId},
            {QStringLiteral("academic_year_id"), yearId},
            {QStringLiteral("school_users"),
             QJsonObject{{QStringLiteral("full_name"), QStringLiteral("School administrator")}}},
            {QStringLiteral("classes"), period.value(QStringLiteral("classes"))},
            {QStringLiteral("subjects"), period.value(QStringLiteral("subjects"))},
            {QStringLiteral("academic_years"), years.isObject() ? years : QJsonValue()},
        });
    }
    return rows;
}

} // namespace

AssessmentService::AssessmentService(BackendClient& client)
    : m_client(client) {}

// Callers here treat an empty id as nobody being signed in.
QString AssessmentService::signedInUserId() const {
    return currentUserId(m_client);
}

// Runs the combined read without a period, so both ways of asking give the same list of scopes.
QCoro::Task<QJsonArray> AssessmentService::teacherAssignments() {
    const ScopesAndPeriod read = co_await scopesAndPeriod(std::nullopt);
    co_return read.assignments;
}

// Collects the caller's teaching scopes and, when an id is given, that period. A teacher gets
// their own assignments; an administrator gets the whole school's, followed by rows for scopes
// that only periods mention. The answer stays empty when nobody is signed in or the caller has no
// school.
QCoro::Task<ScopesAndPeriod> AssessmentService::scopesAndPeriod(std::optional<QString> periodId) {
    ScopesAndPeriod answer;
    const QString userId = signedInUserId();
    if (userId.isEmpty())
        co_return answer;
    // A teacher's own assignments and the period go out beside the caller's row (both tables keep
    // staff inside their own school); an administrator's whole list waits for the role.
    QueryBuilder ownQuery =
        MySchool::ownRows(m_client, QStringLiteral("teacher_assignments"), teacherScopeColumns);
    // The filter and the order change ownQuery in place, which is why the result of the call can
    // be ignored here and for the administrator's query below.
    staff::inAssignmentOrder(ownQuery.eq(QStringLiteral("teacher_user_id"), userId));
    QueryBuilder periodQuery =
        MySchool::ownRows(m_client, QStringLiteral("assessment_periods"), periodColumns);
    // Without a periodId the filter holds an empty id, but this query is then not sent, because
    // noRow takes its place.
    periodQuery.eq(QStringLiteral("id"), periodId.value_or(QString()));
    QCoro::Task<std::optional<QJsonObject>> periodRead =
        periodId ? periodQuery.maybeSingle() : noRow();
    QCoro::Task<std::tuple<Caller, QJsonArray, std::optional<QJsonObject>>> reads =
        whenAll(Caller::read(m_client), ownQuery.execute(), std::move(periodRead));
    // The role is known only now. For an administrator the rows in own are set aside and the whole
    // school's list is read instead.
    const auto [me, own, period] = co_await std::move(reads);
    if (!me.hasSchool())
        co_return answer;
    answer.schoolId = me.schoolId();
    // A period that was not found leaves the field empty. One without a scheme makes
    // withComponents throw, which ends the whole read, assignments included.
    if (period)
        answer.period = withComponents(*period);
    if (!me.isAdmin()) {
        answer.assignments = own;
        co_return answer;
    }
    const MySchool school = me.school();
    QueryBuilder assignmentQuery =
        school.select(QStringLiteral("teacher_assignments"), teacherScopeColumns);
    staff::inAssignmentOrder(assignmentQuery);

    // The two reads do not depend on each other.
    QCoro::Task<QJsonArray> periodsRead =
        school.select(QStringLiteral("assessment_periods"), adminPeriodColumns).execute();
    // QCoro tasks start when they are called, so the request for the periods is already under way
    // while this one is awaited.
    QJsonArray assignments = co_await assignmentQuery.execute();
    const QJsonArray periods = co_await std::move(periodsRead);
    // The added rows go after the real assignments, whose order stays as the backend returned it.
    for (const QJsonValue& row : adminContextRows(assignments, periods, userId))
        assignments.append(row);
    answer.assignments = assignments;
    co_return answer;
}

// Lists the stored assignments of the whole school whatever the caller's role, without the rows
// that adminContextRows adds.
QCoro::Task<QJsonArray> AssessmentService::allAssignments() {
    BackendClient& client = m_client;
    const Caller me = co_await Caller::read(client);
    if (!me.hasSchool())
        co_return QJsonArray();
    const MySchool school = me.school();
    QueryBuilder read = school.select(QStringLiteral("teacher_assignments"), scopeColumns);
    co_return co_await staff::inAssignmentOrder(read).execute();
}

// The components stay nested in their scheme and in the order of the reply, unlike those of a row
// from period.
QCoro::Task<QJsonArray> AssessmentService::schemes() {
    BackendClient& client = m_client;
    const Caller me = co_await Caller::read(client);
    if (!me.hasSchool())
        co_return QJsonArray();
    const MySchool school = me.school();
    co_return co_await school
        .select(QStringLiteral("assessment_schemes"), QStringLiteral("*,assessment_components(*)"))
        .order(QStringLiteral("name"), false)
        .execute();
}

QCoro::Task<QJsonArray> AssessmentService::terms(QString academicYearId) {
    // Taken before the first await, so the later client.from uses a reference in the coroutine's
    // own frame and does not go through the service object. The client itself has to outlive the
    // call.
    BackendClient& client = m_client;
    const Caller me = co_await Caller::read(client);
    if (!me.hasSchool())
        co_return QJsonArray();
    const MySchool school = me.school();
    // The school is matched through the term's academic year. The inner join makes that filter
    // remove the term, so a year of another school gives an empty list.
    co_return co_await client.from(QStringLiteral("terms"))
        .select(QStringLiteral("id,name,academic_year_id,academic_years!inner(school_id)"))
        .eq(QStringLiteral("academic_year_id"), academicYearId)
        .eq(QStringLiteral("academic_years.school_id"), school.id())
        .order(QStringLiteral("name"), false)
        .execute();
}

// Lists the periods with the names of their term, class, subject and scheme but without
// components; period reads those for a single one.
QCoro::Task<QJsonArray> AssessmentService::schoolPeriods() {
    BackendClient& client = m_client;
    const Caller me = co_await Caller::read(client);
    if (!me.hasSchool())
        co_return QJsonArray();
    const MySchool school = me.school();
    co_return co_await school
        .select(QStringLiteral("assessment_periods"),
                QStringLiteral("id,status,term_id,class_id,subject_id,scheme_id,terms(name,"
                               "academic_year_id,academic_years(name)),classes(name,level),"
                               "subjects(name,code),assessment_schemes(name,phase)"))
        .order(QStringLiteral("term_id"), false)
        .execute();
}

QCoro::Task<QJsonArray> AssessmentService::periodsForAssignment(QString classId, QString subjectId,
                                                                QString academicYearId) {
    QueryBuilder read =
        MySchool::ownRows(m_client, QStringLiteral("assessment_periods"), periodListColumns);
    // All three parts of the scope have to match. The year is not a column of the period in this
    // read, so it is filtered on the embedded term.
    read.eq(QStringLiteral("class_id"), classId)
        .eq(QStringLiteral("subject_id"), subjectId)
        .eq(QStringLiteral("terms.academic_year_id"), academicYearId)
        .order(QStringLiteral("term_id"), false);
    co_return co_await readOwnSchool(m_client, std::move(read));
}

QCoro::Task<std::optional<QJsonObject>> AssessmentService::period(QString periodId) {
    // The scheme's components come embedded in the period's row: one request, not two.
    QueryBuilder read =
        MySchool::ownRows(m_client, QStringLiteral("assessment_periods"), periodColumns);
    read.eq(QStringLiteral("id"), periodId);
    const std::optional<QJsonObject> row = co_await readOwnSchoolRow(m_client, std::move(read));
    // No row is a normal answer and differs from a period without a scheme, for which
    // withComponents throws.
    if (!row)
        co_return std::nullopt;
    co_return withComponents(*row);
}

QCoro::Task<QJsonArray> AssessmentService::enrolledStudents(QString classId,
                                                            QString academicYearId) {
    co_return co_await readOwnSchool(m_client, enrolmentsRead(m_client, classId, academicYearId));
}

// Fetches a whole mark sheet in one round: the caller, the period with its components and scores
// embedded, and the learners of the class. The embedded scores cover the whole period, so they are
// narrowed down in memory afterwards. The sheet stays empty when nobody is signed in, the caller
// has no school or the period is not found.
QCoro::Task<PeriodSheet> AssessmentService::periodSheet(QString periodId, QString classId,
                                                        QString academicYearId) {
    PeriodSheet sheet;
    if (signedInUserId().isEmpty())
        co_return sheet;
    // Both tables keep staff inside their own school: the reads go out beside the caller's row.
    QueryBuilder periodRead = MySchool::ownRows(m_client, QStringLiteral("assessment_periods"),
                                                periodColumns + QStringLiteral(",scores(") +
                                                    scoreColumns + QLatin1Char(')'));
    periodRead.eq(QStringLiteral("id"), periodId);
    // An empty classId saves the request. The sheet then has its period but no learners, and so no
    // scores either.
    QCoro::Task<QJsonArray> learnerRead =
        classId.isEmpty() ? noRows() : enrolmentsRead(m_client, classId, academicYearId).execute();
    QCoro::Task<std::tuple<Caller, std::optional<QJsonObject>, QJsonArray>> reads =
        whenAll(Caller::read(m_client), periodRead.maybeSingle(), std::move(learnerRead));
    auto [me, row, learners] = co_await std::move(reads);
    if (!me.hasSchool() || !row)
        co_return sheet;
    // The scores leave the row before it becomes the sheet's period, so that period has the same
    // form as one from the period method. This changes the row, so the binding above cannot be
    // const.
    const QJsonArray scores = row->take(QStringLiteral("scores")).toArray();
    sheet.period = withComponents(*row);
    sheet.learners = learners;
    // Uses the components already lifted out by withComponents, so this has to come after
    // sheet.period is set.
    sheet.scores = scoresOf(scores, learners,
                            sheet.period->value(QStringLiteral("assessment_components")).toArray());
    co_return sheet;
}

QCoro::Task<QJsonArray> AssessmentService::scores(QString periodId, QStringList learnerIds,
                                                  QStringList componentIds) {
    // Nothing can match an empty list, so the answer is given without a request.
    if (learnerIds.isEmpty() || componentIds.isEmpty())
        co_return QJsonArray();
    co_return co_await m_client.from(QStringLiteral("scores"))
        .select(scoreColumns)
        .eq(QStringLiteral("assessment_period_id"), periodId)
        .in(QStringLiteral("student_id"), learnerIds)
        .in(QStringLiteral("component_id"), componentIds)
        .execute();
}

QCoro::Task<QJsonObject> AssessmentService::saveMarksBatch(QString periodId, QJsonArray rows) {
    // All rows travel in one call, with the period named once beside them.
    const QJsonObject arguments{{QStringLiteral("p_period_id"), periodId},
                                {QStringLiteral("p_rows"), rows}};
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("velmora_save_marks_batch"), arguments);
    // A reply that is not an object becomes an empty object here, whereas prepareTermAssessments
    // throws.
    co_return reply.toObject();
}

QCoro::Task<void> AssessmentService::submitPeriod(QString periodId) {
    // The pair names the server function and its id parameter; the period's id follows as the
    // value.
    co_await moveStatus(m_client,
                        {QStringLiteral("submit_assessment_period"), QStringLiteral("p_period_id")},
                        periodId);
}

// Opens a period for an assignment after four checks in a row: the assignment is one of the
// school's, the term is too, both belong to the same year, and the subject is active for the
// class. The first check that fails throws, so nothing is inserted.
QCoro::Task<void> AssessmentService::createPeriod(QString assignmentId, QString schemeId,
                                                  QString termId) {
    BackendClient& client = m_client;
    const MySchool school = co_await MySchool::resolve(client);
    // The query goes through the caller's school, so an id from another school is reported as not
    // found.
    const std::optional<QJsonObject> assignment =
        co_await school
            .select(QStringLiteral("teacher_assignments"),
                    QStringLiteral("id,school_id,class_id,subject_id,academic_year_id"))
            .eq(QStringLiteral("id"), assignmentId)
            .maybeSingle();
    if (!assignment)
        throw FormatError(QStringLiteral("Teaching assignment not found."));
    // The term is tied to the school through its academic year, and the inner join turns a foreign
    // term into no row.
    const std::optional<QJsonObject> term =
        co_await client.from(QStringLiteral("terms"))
            .select(QStringLiteral("id,academic_year_id,academic_years!inner(school_id)"))
            .eq(QStringLiteral("id"), termId)
            .eq(QStringLiteral("academic_years.school_id"), school.id())
            .maybeSingle();
    if (!term)
        throw FormatError(QStringLiteral("Academic term not found."));
    // Both rows can belong to the school and still not fit together, for example last year's
    // assignment with a term of this year.
    if (text(*term, QStringLiteral("academic_year_id")) !=
        text(*assignment, QStringLiteral("academic_year_id")))
        throw FormatError(
            QStringLiteral("The selected term does not belong to the assignment academic year."));
    const QString classId = text(*assignment, QStringLiteral("class_id"));
    const QString subjectId = text(*assignment, QStringLiteral("subject_id"));
    const std::optional<QJsonObject> link =
        co_await school
            .select(QStringLiteral("class_subjects"),
                    QStringLiteral("id,active,classes!inner(active,school_id),"
                                   "subjects!inner(active,school_id)"))
            .eq(QStringLiteral("class_id"), classId)
            .eq(QStringLiteral("subject_id"), subjectId)
            .eq(QStringLiteral("active"), true)
            .maybeSingle();
    // A subject that was not linked to the class and one whose link is switched off both end here
    // with the same message.
    if (!link || link->value(QStringLiteral("active")) != QJsonValue(true))
        throw FormatError(QStringLiteral("This subject is not active for the selected class."));
    // Class and subject come from the assignment just read and not from the caller, so they are
    // the pair that was checked. The period starts as open.
    const QJsonObject row = school.stamped({{QStringLiteral("term_id"), termId},
                                            {QStringLiteral("class_id"), classId},
                                            {QStringLiteral("subject_id"), subjectId},
                                            {QStringLiteral("scheme_id"), schemeId},
                                            {QStringLiteral("status"), QStringLiteral("open")}});
    co_await client.from(QStringLiteral("assessment_periods")).insert(row).execute();
}

QCoro::Task<QJsonObject> AssessmentService::prepareTermAssessments(std::optional<QString> schemeId,
                                                                   QString termId, bool preview) {
    // A missing scheme is sent as an explicit null, so the server function still receives the
    // parameter. The preview flag is handed on as it is and changes nothing on this side.
    const QJsonObject arguments{
        {QStringLiteral("p_term_id"), termId},
        {QStringLiteral("p_scheme_id"), schemeId ? QJsonValue(*schemeId) : QJsonValue()},
        {QStringLiteral("p_preview"), preview}};
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("velmora_prepare_term_assessments"), arguments);
    // Without this test, toObject would turn a null reply into an empty summary that looks like a
    // success.
    if (!reply.isObject())
        throw PlainError(QStringLiteral("Term preparation answered without a summary."));
    co_return reply.toObject();
}

QCoro::Task<QJsonArray> AssessmentService::blueprintsForPeriod(QString periodId) {
    // The framework and the items are embedded in each blueprint, so one request brings the whole
    // list.
    co_return co_await m_client.from(QStringLiteral("assessment_blueprints"))
        .select(blueprintColumns)
        .eq(QStringLiteral("assessment_period_id"), periodId)
        .order(QStringLiteral("created_at"), false)
        .execute();
}

QCoro::Task<QJsonArray> AssessmentService::coreCompetences() {
    co_return co_await m_client.from(QStringLiteral("nacca_core_competences"))
        .select(QStringLiteral("code,name,description"))
        .eq(QStringLiteral("active"), true)
        .order(QStringLiteral("code"), false)
        .execute();
}

// Both ends of the range count: a framework from level 4 to level 6 answers for 4, 5 and 6. No
// framework for the level gives none, and the single-row read relies on ranges that do not
// overlap.
QCoro::Task<std::optional<QJsonObject>> AssessmentService::curriculumFramework(int level) {
    co_return co_await m_client.from(QStringLiteral("nacca_curriculum_frameworks"))
        .select(QStringLiteral("id,code,name,phase_name,source_url"))
        .lte(QStringLiteral("min_level"), level)
        .gte(QStringLiteral("max_level"), level)
        .maybeSingle();
}

// Sends the blueprint's details and all its items in one server call, so details and items are not
// written by separate requests from here.
QCoro::Task<QJsonObject>
AssessmentService::saveBlueprint(QString periodId, BlueprintDetails details, QJsonArray items) {
    BackendClient& client = m_client;
    // The school is not used below; if resolving it throws, the save ends before anything is sent.
    co_await MySchool::resolve(client);
    // An empty framework id is sent as null and not as "". Only the curriculum version and the
    // notes are tidied first; purpose and mode go out as given.
    const QJsonObject arguments{
        {QStringLiteral("p_period_id"), periodId},
        {QStringLiteral("p_framework_id"),
         details.frameworkId.isEmpty() ? QJsonValue() : QJsonValue(details.frameworkId)},
        {QStringLiteral("p_purpose"), details.purpose},
        {QStringLiteral("p_mode"), details.mode},
        {QStringLiteral("p_duration_minutes"), details.durationMinutes},
        {QStringLiteral("p_total_marks"), details.totalMarks},
        {QStringLiteral("p_curriculum_version"), cleanText(details.curriculumVersion)},
        {QStringLiteral("p_teacher_notes"), details.teacherNotes.trimmed()},
        {QStringLiteral("p_items"), items}};
    const QJsonValue reply =
        co_await client.rpc(QStringLiteral("velmora_save_assessment_blueprint"), arguments);
    // As in saveMarksBatch, a reply that is not an object comes back as an empty one.
    co_return reply.toObject();
}

} // namespace velmora::app::assessment
