/*
 * Reads and writes class registers and term totals for the signed-in caller. Small builders
 * describe the queries; the methods send several at once, with the caller's own row among them,
 * and then check the caller's school before handing results back. A term summary is made from two
 * reads, the enrolments and the term with its embedded days, and the same helper serves the
 * register, the plain summary and the saved totals. Writes are upserts whose conflict columns
 * decide which existing row is replaced. The only state kept is the client.
 */
#include "app/core/attendance/attendance_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "app/core/common/when_all.h"
#include "app/core/routing/staff_roles.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QJsonObject>
#include <tuple>

namespace velmora::app::attendance {

namespace {

// Also the key under which the embedded days are looked up in a term row, so it has to stay equal
// to the name spelled out in the columns of termDaysRead.
const QString dailyTable = QStringLiteral("attendance_daily");
const QString signInFirst = QStringLiteral("Please sign in.");

// Takes the comma-separated columns that identify a row; a saved row that agrees in all of them is
// updated instead of a second one being added.
backend::UpsertOptions onConflict(const QString& columns) {
    backend::UpsertOptions options;
    options.onConflict = columns;
    return options;
}

// The caller's school, refusing a signed-out caller with the register's own sentence.
MySchool schoolOf(const Caller& caller) {
    if (!caller.isSignedIn())
        throw FormatError(signInFirst);
    return caller.school();
}

// The caller's own rows of table: the classes and years they are assigned to.
backend::QueryBuilder scopesRead(backend::BackendClient& client, const QString& table,
                                 const QString& userId) {
    backend::QueryBuilder read =
        MySchool::ownRows(client, table, QStringLiteral("class_id,academic_year_id"));
    read.eq(QStringLiteral("teacher_user_id"), userId);
    return read;
}

// The active classes, the highest level first; read from `classes` through base.
backend::QueryBuilder activeClasses(backend::QueryBuilder base) {
    // The filter is applied here, so the rows that reach the context are already active, and
    // pickClass falls back to the first of this order.
    base.eq(QStringLiteral("active"), true)
        .order(QStringLiteral("level"), false)
        .order(QStringLiteral("name"), false);
    return base;
}

// The years, the name that sorts highest first, each with its terms, the one that starts last
// first; read from `academic_years` through base.
backend::QueryBuilder yearsWithTerms(backend::QueryBuilder base) {
    // The last argument aims the second sort at the embedded `terms` list, not at the years.
    // pickTerm relies on it, because its fallback is simply the first term.
    base.order(QStringLiteral("name"), false)
        .order(QStringLiteral("start_date"), false, false, QStringLiteral("terms"));
    return base;
}

const QString classColumns = QStringLiteral("id,name,level,active");
const QString yearColumns =
    QStringLiteral("id,name,is_current,terms(id,name,start_date,end_date,academic_year_id)");

// Shared by the learner list, the register and the term summary, so the three work from the same
// enrolments of the class and year.
backend::QueryBuilder enrolmentsRead(backend::BackendClient& client, const QString& classId,
                                     const QString& yearId) {
    backend::QueryBuilder read =
        MySchool::ownRows(client, QStringLiteral("student_enrolments"),
                          QStringLiteral("student_id,students(id,full_name,student_code,gender)"));
    read.eq(QStringLiteral("class_id"), classId)
        .eq(QStringLiteral("academic_year_id"), yearId)
        .order(QStringLiteral("student_id"), false);
    return read;
}

backend::QueryBuilder dayRead(backend::BackendClient& client, const QString& classId,
                              const QDate& date) {
    backend::QueryBuilder read = MySchool::ownRows(
        client, dailyTable, QStringLiteral("id,student_id,status,note,attendance_date"));
    // The date is written by dayValue, as in dayRow, so that a day saved through this service is
    // found again by the same text.
    read.eq(QStringLiteral("class_id"), classId)
        .eq(QStringLiteral("attendance_date"), dayValue(date).toString());
    return read;
}

// The term's dates with the class's daily rows of that term and year embedded: one request
// instead of the dates and then the days between them (the summary counts only those).
backend::QueryBuilder termDaysRead(backend::BackendClient& client, const QString& classId,
                                   const QString& termId, const QString& yearId) {
    backend::QueryBuilder read = MySchool::ownRows(
        client, QStringLiteral("terms"),
        QStringLiteral("start_date,end_date,attendance_daily(student_id,attendance_date,status)"));
    // The two prefixed filters narrow only the embedded days and leave the term itself in the
    // result. A term with no marks for this class still arrives, with an empty list, and can be
    // told apart from a term that does not exist.
    read.eq(QStringLiteral("id"), termId)
        .eq(QStringLiteral("attendance_daily.class_id"), classId)
        .eq(QStringLiteral("attendance_daily.academic_year_id"), yearId);
    return read;
}

// Builds the row for both ways of saving. It leaves `note` out on purpose: saveDay adds it as null
// to clear it, while the batch sends no note and so leaves saved ones alone. `recorded_by` becomes
// the caller on each save, also when the row was first written by someone else.
QJsonObject dayRow(const RegisterDay& day, const Caller& caller, const MySchool& school,
                   const QString& status, const QString& studentId) {
    return school.stamped({{QStringLiteral("class_id"), day.classId},
                           {QStringLiteral("academic_year_id"), day.yearId},
                           {QStringLiteral("term_id"), day.termId},
                           {QStringLiteral("student_id"), studentId},
                           {QStringLiteral("attendance_date"), dayValue(day.date)},
                           {QStringLiteral("status"), status},
                           {QStringLiteral("recorded_by"), caller.userId()}});
}

// The term summary of the enrolments from the rows of termDaysRead.
QList<LearnerTerm> summaryOf(const QJsonArray& enrolments, const QJsonArray& terms) {
    // The term was asked for by its id, so an empty answer means that the id matched nothing the
    // caller can read.
    if (terms.size() != 1)
        throw PlainError(QStringLiteral("The term could not be found."));
    const QJsonObject term = terms.first().toObject();
    const QDate start =
        QDate::fromString(textOf(term.value(QStringLiteral("start_date"))), Qt::ISODate);
    const QDate end =
        QDate::fromString(textOf(term.value(QStringLiteral("end_date"))), Qt::ISODate);
    // Both dates are needed as bounds. A missing date or an impossible one such as 2026-02-30
    // parses to an invalid QDate and stops here, before any day is counted.
    if (!start.isValid() || !end.isValid())
        throw FormatError(QStringLiteral("Set the term's start and end dates first."));
    // This is the free function of the same name, not the service's method. Inside a method of the
    // class the unqualified name would find the member instead.
    return termSummary(enrolments, term.value(dailyTable).toArray(), start, end);
}

// The class's term summary with the caller's school: its learners and the term with its days,
// read beside the caller's row.
QCoro::Task<std::pair<MySchool, QList<LearnerTerm>>>
readSummary(backend::BackendClient& client, QString classId, QString termId, QString yearId) {
    // Checked before the reads are created, so a signed-out caller causes no requests.
    if (currentUserId(client).isEmpty())
        throw FormatError(signInFirst);
    QCoro::Task<std::tuple<Caller, QJsonArray, QJsonArray>> reads =
        whenAll(Caller::read(client), enrolmentsRead(client, classId, yearId).execute(),
                termDaysRead(client, classId, termId, yearId).execute());
    // The school check comes only after all three reads are done; until then nothing they returned
    // is used.
    const auto [me, enrolments, terms] = co_await std::move(reads);
    co_return std::pair<MySchool, QList<LearnerTerm>>(schoolOf(me), summaryOf(enrolments, terms));
}

} // namespace

// The client is held by reference and must outlive the service and any task still running on it.
AttendanceService::AttendanceService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<AttendanceContext> AttendanceService::context() {
    // The id is needed up front because the two assignment reads filter on it; waiting for the
    // caller's row would cost a second round trip.
    const QString userId = currentUserId(m_client);
    if (userId.isEmpty())
        throw FormatError(signInFirst);
    // The row rules of these tables keep staff inside their own school, so every read goes out
    // beside the caller's row; the assigned classes are read for every caller and kept for a
    // teacher only.
    QCoro::Task<std::tuple<Caller, QJsonArray, QJsonArray, QJsonArray, QJsonArray>> reads = whenAll(
        Caller::read(m_client),
        scopesRead(m_client, QStringLiteral("teacher_assignments"), userId).execute(),
        scopesRead(m_client, QStringLiteral("class_teacher_assignments"), userId).execute(),
        activeClasses(MySchool::ownRows(m_client, QStringLiteral("classes"), classColumns))
            .execute(),
        yearsWithTerms(MySchool::ownRows(m_client, QStringLiteral("academic_years"), yearColumns))
            .execute());
    // Not const, because an operator's classes and years are replaced below.
    auto [me, teaching, classTeaching, classes, years] = co_await std::move(reads);
    const MySchool school = schoolOf(me);
    if (staff_roles::isPlatformAdmin(me.role())) {
        // An operator's row rules reach every school's classes and years: read their school's.
        QCoro::Task<std::tuple<QJsonArray, QJsonArray>> own = whenAll(
            activeClasses(school.select(QStringLiteral("classes"), classColumns)).execute(),
            yearsWithTerms(school.select(QStringLiteral("academic_years"), yearColumns)).execute());
        std::tie(classes, years) = co_await std::move(own);
    }
    AttendanceContext context;
    context.isAdmin = me.isAdmin();
    QSet<QString> taught;
    if (!context.isAdmin) {
        // Both tables feed the same sets, so a class found in both counts once. Rows for c1 in y1
        // and c1 in y2 give one taught class but two scopes: the class is offered once, and
        // canMark still tells the years apart.
        for (const QJsonArray& rows : {teaching, classTeaching}) {
            for (const QJsonValue& value : rows) {
                const QJsonObject row = value.toObject();
                const QString classId = textOf(row.value(QStringLiteral("class_id")));
                taught.insert(classId);
                context.scopes.insert(
                    {classId, textOf(row.value(QStringLiteral("academic_year_id")))});
            }
        }
    }
    // `classes` holds only active ones, so a teacher assigned to an inactive class is not offered
    // it, although its scope stays in the set.
    context.classes = context.isAdmin ? classes : classesTaught(classes, taught);
    for (const QJsonValue& value : years) {
        QJsonObject year = value.toObject();
        // `take` removes the terms from the year as it reads them, so it has to run before the
        // year is appended; the years then carry plain columns and the terms live only in the map.
        context.terms.insert(textOf(year.value(QStringLiteral("id"))),
                             year.take(QStringLiteral("terms")).toArray());
        context.years.append(year);
    }
    co_return context;
}

QCoro::Task<QJsonArray> AttendanceService::terms(QString yearId) {
    co_return co_await readYearTerms(m_client, yearId);
}

QCoro::Task<QJsonArray> AttendanceService::enrolledStudents(QString classId, QString yearId) {
    // The query is handed over without being executed; the helper it is given to runs it.
    co_return co_await readSignedInSchool(m_client, enrolmentsRead(m_client, classId, yearId));
}

QCoro::Task<QJsonArray> AttendanceService::dayRecords(QString classId, QDate date) {
    co_return co_await readSignedInSchool(m_client, dayRead(m_client, classId, date));
}

QCoro::Task<ClassRegister> AttendanceService::classRegister(QString classId, QString yearId,
                                                            QString termId, QDate date) {
    if (currentUserId(m_client).isEmpty())
        throw FormatError(signInFirst);
    // The term summary's learners are the register's: one read serves both.
    QCoro::Task<std::tuple<Caller, QJsonArray, QJsonArray, QJsonArray>> reads =
        whenAll(Caller::read(m_client), enrolmentsRead(m_client, classId, yearId).execute(),
                dayRead(m_client, classId, date).execute(),
                termDaysRead(m_client, classId, termId, yearId).execute());
    const auto [me, learners, days, terms] = co_await std::move(reads);
    // Called only for its refusal; the returned school is not needed. It stands outside the try,
    // so a caller without a school gets an exception and not a register with a failed summary.
    schoolOf(me);
    ClassRegister read{learners, days, {}, {}};
    // Only the making of the summary is covered. A failed request has already thrown at the
    // co_await above and ends the whole call.
    try {
        read.summary = summaryOf(learners, terms);
    } catch (...) {
        read.summaryFailure = std::current_exception();
    }
    co_return read;
}

QCoro::Task<std::optional<QString>> AttendanceService::learnerStatus(QString classId, QDate date,
                                                                     QString studentId) {
    const MySchool school = co_await signedInSchool(m_client);
    // `student_id` is selected because dayStatuses keys its map by it, and the lookup at the end
    // would otherwise find nothing.
    const std::optional<QJsonObject> row =
        co_await school.select(dailyTable, QStringLiteral("student_id,status"))
            .eq(QStringLiteral("class_id"), classId)
            .eq(QStringLiteral("attendance_date"), dayValue(date).toString())
            .eq(QStringLiteral("student_id"), studentId)
            .maybeSingle();
    if (!row)
        co_return std::nullopt;
    // Going through dayStatuses keeps one rule for a row without a status: it reads "present" here
    // as it does on the page.
    co_return dayStatuses(QJsonArray{*row}).value(studentId);
}

// The arguments are taken by value because the coroutine suspends at its first co_await, and
// references could outlive what the caller passed.
QCoro::Task<void> AttendanceService::saveDay(RegisterDay day, QString status, QString studentId) {
    const Caller me = co_await Caller::read(m_client);
    const MySchool school = schoolOf(me);
    QJsonObject row = dayRow(day, me, school, status, studentId);
    row.insert(QStringLiteral("note"), QJsonValue::Null);
    // The class is not part of the key: a learner has one row per date, and saving the learner
    // from another class on that date moves the row to that class.
    const backend::UpsertOptions options = onConflict(QStringLiteral("student_id,attendance_date"));
    co_await m_client.from(dailyTable).upsert(row, options).execute();
}

QCoro::Task<void> AttendanceService::saveDayBatch(RegisterDay day, QStringList studentIds) {
    // Returns before the caller is read, so an empty list sends no request at all.
    if (studentIds.isEmpty())
        co_return;
    const Caller me = co_await Caller::read(m_client);
    const MySchool school = schoolOf(me);
    QJsonArray rows;
    for (const QString& studentId : studentIds)
        rows.append(dayRow(day, me, school, QStringLiteral("present"), studentId));
    const backend::UpsertOptions options = onConflict(QStringLiteral("student_id,attendance_date"));
    co_await m_client.from(dailyTable).upsert(rows, options).execute();
}

QCoro::Task<QList<LearnerTerm>> AttendanceService::termSummary(QString classId, QString termId,
                                                               QString yearId) {
    // The school is read along with the summary but matters only to syncTermSummary, so it is
    // dropped here.
    co_return (co_await readSummary(m_client, classId, termId, yearId)).second;
}

QCoro::Task<void> AttendanceService::syncTermSummary(QString classId, QString termId,
                                                     QString yearId) {
    // The reads go out together; the summary is written with the school they read.
    const auto [school, summary] = co_await readSummary(m_client, classId, termId, yearId);
    // With no learners there is nothing to send, and totals saved earlier stay as they are.
    if (summary.isEmpty())
        co_return;
    QJsonArray rows;
    for (const LearnerTerm& line : summary)
        rows.append(school.stamped({{QStringLiteral("student_id"), line.studentId},
                                    {QStringLiteral("term_id"), termId},
                                    {QStringLiteral("present_days"), line.attendedDays},
                                    {QStringLiteral("school_days"), line.recordedDays}}));
    // One row per learner and term: running this again after a register changes overwrites the
    // earlier totals instead of adding to them.
    const backend::UpsertOptions options = onConflict(QStringLiteral("student_id,term_id"));
    co_await m_client.from(QStringLiteral("attendance_records")).upsert(rows, options).execute();
}

} // namespace velmora::app::attendance
