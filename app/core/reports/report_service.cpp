/*
 * Reads and writes what report cards need: terms, learners, whole reports, publishing and the
 * school's style. buildReport gets a learner's rows from one backend call, joins them in memory by
 * id and works out totals, place and readiness from them. batchReports receives reports already
 * put together by the backend and adds only signed photo addresses. Both photo paths go through
 * withSignedPhoto. saveDetails, publish and unpublish work on the same learner_reports row, found
 * by learner and term.
 */
#include "app/core/reports/report_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/name_order.h"
#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "app/core/common/when_all.h"
#include "app/core/routing/staff_roles.h"
#include "platform/backend/backend_client.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora::app::reports {

using backend::QueryBuilder;

namespace {

// With !inner, a term whose academic year finds no match is left out, so each row that arrives
// carries its year.
const QString termColumns = QStringLiteral(
    "id,name,academic_year_id,start_date,end_date,academic_years!inner(id,name,is_current,"
    "school_id)");
const QString approved = QStringLiteral("approved");
// How many photo signings batchReports starts before it waits for them.
constexpr int photoSigningGroup = 5;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString nameOf(const QJsonObject& row, const QString& embedded, const QString& column) {
    return rowOf(row, embedded).value(column).toString();
}

// The rows by the name in their embedded row, in code-unit order; a missing name counts as empty
// text.
std::vector<QJsonObject> sortedByName(const QJsonArray& rows, const QString& embedded,
                                      const QString& column) {
    const auto name = [&](const QJsonObject& row) { return nameOf(row, embedded, column); };
    std::vector<QJsonObject> sorted;
    for (const QJsonValue& row : rows)
        sorted.push_back(row.toObject());
    // The sort is stable, so rows with equal names keep the order of the reply.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QJsonObject& a, const QJsonObject& b) { return name(a) < name(b); });
    return sorted;
}

// The approved totals of the class's learners: their sum and how many results make it. Sums are
// kept in millionths so that equal totals compare equal whatever the order of their parts.
struct Standing {
    qint64 millionths = 0;
    int count = 0;
    double total() const { return static_cast<double>(millionths) / 1e6; }
};

// Competition rank among the complete learners of the roll: ties share the better place.
QJsonValue positionOf(const QString& studentId, const QStringList& roll,
                      const QHash<QString, Standing>& standings, int subjectCount) {
    // A place needs exactly as many counted results as the class has subjects: with 9 subjects, a
    // learner with 8 results gets null, and is left out of the ranking of the others below.
    const auto own = standings.constFind(studentId);
    if (own == standings.constEnd() || own->count != subjectCount)
        return QJsonValue::Null;
    QList<qint64> ranking;
    for (const QString& learner : roll) {
        const auto standing = standings.constFind(learner);
        if (standing != standings.constEnd() && standing->count == subjectCount)
            ranking.append(standing->millionths);
    }
    // Complete results are not enough: a learner who is not on the roll gets no place.
    if (!roll.contains(studentId))
        return QJsonValue::Null;
    // Only strictly greater totals count as better. For totals of 500, 480, 480 and 450 the places
    // are 1, 2, 2 and 4.
    const qsizetype better = std::count_if(ranking.cbegin(), ranking.cend(),
                                           [&](qint64 total) { return total > own->millionths; });
    return static_cast<int>(better) + 1;
}

// Fails as a read of exactly one row does when it finds count rows.
[[noreturn]] void notOneRow(qsizetype count) {
    throw DatabaseError(QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                        QStringLiteral("PGRST116"),
                        QStringLiteral("The result contains %1 rows").arg(count));
}

// The school's terms, grouped by year, latest start first.
QueryBuilder termsRead(backend::BackendClient& client) {
    QueryBuilder read = MySchool::ownRows(client, key("terms"), termColumns);
    read.order(key("academic_year_id"), false).order(key("start_date"), false);
    return read;
}

// The one row a read by id answers.
QJsonObject onlyRow(const QJsonArray& rows) {
    // No row fails just as several do, so callers can use the returned object without testing it.
    if (rows.size() != 1)
        notOneRow(rows.size());
    return rows.first().toObject();
}

// The row under name in a reply of rows, as the list a read of it gives: empty when null.
QJsonArray presentRows(const QJsonObject& rows, const char* name) {
    const QJsonValue row = rows.value(QLatin1String(name));
    return row.isObject() ? QJsonArray{row} : QJsonArray();
}

// Gives the row itself where presentRows gives a list. A null, a missing name and a value that is
// not an object all come back as nullopt.
std::optional<QJsonObject> presentRow(const QJsonObject& rows, const char* name) {
    const QJsonValue row = rows.value(QLatin1String(name));
    return row.isObject() ? std::optional<QJsonObject>(row.toObject()) : std::nullopt;
}

} // namespace

ReportService::ReportService(backend::BackendClient& client)
    : m_client(client)
    , m_photos(client) {}

// The sign-in check comes before resolve, so a signed-out user gets signInRefusal and no school is
// looked up.
QCoro::Task<MySchool> ReportService::mySchool() {
    if (currentUserId(m_client).isEmpty())
        throw FormatError(signInRefusal);
    co_return co_await MySchool::resolve(m_client);
}

QCoro::Task<bool> ReportService::canManage() {
    const Caller caller = co_await Caller::read(m_client);
    co_return staff_roles::isSchoolAdmin(caller.role());
}

QCoro::Task<QJsonArray> ReportService::terms() {
    if (currentUserId(m_client).isEmpty())
        throw FormatError(signInRefusal);
    co_return co_await readOwnSchool(m_client, termsRead(m_client), MySchool::profileNotFound);
}

// Works from a Caller that was read earlier. The sign-in check has to stay above the call that
// moves caller away, because its content cannot be relied on afterwards.
QCoro::Task<QJsonArray> ReportService::terms(Caller caller) {
    if (!caller.isSignedIn())
        throw FormatError(signInRefusal);
    co_return co_await readOwnSchool(std::move(caller), termsRead(m_client),
                                     MySchool::profileNotFound);
}

// The caller named a term, so a reply without a term id means there was no such term, and this
// fails like a one-row read. termLearners itself does not fail then but returns an empty termId.
QCoro::Task<QJsonArray> ReportService::studentsForTerm(QString termId) {
    const TermLearners term = co_await termLearners(termId, Clock::today());
    if (term.termId.isEmpty())
        notOneRow(0);
    co_return term.learners;
}

QCoro::Task<TermLearners> ReportService::termLearners(std::optional<QString> termId, QDate today) {
    if (currentUserId(m_client).isEmpty())
        throw FormatError(signInRefusal);
    // Without a termId the call carries null together with today's date. The term reported back is
    // taken from the reply, not from the argument, so it is right in both cases.
    const QJsonObject args{{key("p_term_id"), termId ? QJsonValue(*termId) : QJsonValue()},
                           {key("p_today"), dayValue(today)}};
    QCoro::Task<std::tuple<Caller, QJsonValue>> both =
        whenAll(Caller::read(m_client), m_client.rpc(key("velmora_report_card_learners"), args));
    const auto [me, reply] = co_await std::move(both);
    // The school check can only run once both replies are in, and it comes before any of the
    // learners are used.
    if (!me.hasSchool())
        throw FormatError(MySchool::profileNotFound);
    TermLearners term;
    term.termId = textOf(reply.toObject().value(key("term_id")));
    std::vector<QJsonObject> learners;
    for (const QJsonValue& row : reply.toObject().value(key("learners")).toArray())
        learners.push_back(row.toObject());
    // Learners are ordered with the shared sortByName, while subjects use the code-unit order of
    // sortedByName above.
    sortByName(learners, [](const QJsonObject& row) {
        return nameOf(row, key("students"), key("full_name"));
    });
    for (const QJsonObject& row : learners)
        term.learners.append(row);
    co_return term;
}

// Returns the learner with photo_signed_url added if an address was given. Otherwise the key is
// not added, so readers have to cope without it. photo_url stays as it was. The learner is taken
// by value because the coroutine still needs it after the wait.
QCoro::Task<QJsonObject> ReportService::withSignedPhoto(QJsonObject student) {
    const QJsonValue reference = student.value(key("photo_url"));
    const std::optional<QString> signedUrl = co_await m_photos.signedUrl(
        reference.isString() ? std::optional<QString>(reference.toString()) : std::nullopt);
    if (signedUrl)
        student.insert(key("photo_signed_url"), *signedUrl);
    co_return student;
}

// Builds the whole map of one learner's card for one term. The steps depend on each other:
// refusals first, then the photo, the join of subjects to results, the class totals, and last the
// context and summary made from them.
QCoro::Task<QJsonObject> ReportService::buildReport(QString studentId, QString termId) {
    if (currentUserId(m_client).isEmpty())
        throw FormatError(signInRefusal);
    // The rows of the card come in one read beside the caller's row with the school's; the
    // learner's photo is signed once the learner's row is known.
    const QJsonObject args{{key("p_student_id"), studentId}, {key("p_term_id"), termId}};
    QCoro::Task<std::tuple<Caller, QJsonValue>> reading =
        whenAll(Caller::readWithSchool(key("*"), m_client),
                m_client.rpc(key("velmora_report_card_reads"), args));
    const auto [me, reply] = co_await std::move(reading);
    if (!me.hasSchool())
        throw FormatError(MySchool::profileNotFound);
    const std::optional<QJsonObject>& schoolRow = me.schoolRow();
    const QJsonObject rows = reply.toObject();
    // The order of these checks decides which error is seen: a missing learner or term fails as a
    // one-row read, and notEnrolled is reached only when both exist.
    const QJsonObject learner = onlyRow(presentRows(rows, "learner"));
    const QJsonObject term = onlyRow(presentRows(rows, "term"));
    const std::optional<QJsonObject> enrolment = presentRow(rows, "enrolment");
    if (!enrolment)
        throw FormatError(notEnrolled);
    const std::optional<QJsonObject> attendance = presentRow(rows, "attendance");
    const std::optional<QJsonObject> details = presentRow(rows, "details");
    const QJsonValue reopening = rows.value(key("reopening_date"));
    const QJsonArray classSubjectRows = rows.value(key("class_subjects")).toArray();
    const QJsonArray periodRows = rows.value(key("periods")).toArray();
    const QJsonArray rollRows = rows.value(key("roll")).toArray();
    const QJsonArray results = rows.value(key("results")).toArray();
    const QJsonArray classResults = rows.value(key("class_results")).toArray();

    // This waits until the checks above have passed, so a refused report signs no photo.
    const QJsonObject student = co_await withSignedPhoto(learner);

    const std::vector<QJsonObject> classSubjects =
        sortedByName(classSubjectRows, key("subjects"), key("name"));
    // The id in the embedded subject is preferred; the class subject's own subject_id column is
    // used when the embedded row has no text id.
    const auto subjectIdOf = [](const QJsonObject& classSubject) {
        const QJsonValue embedded = rowOf(classSubject, key("subjects")).value(key("id"));
        return embedded.isString() ? embedded.toString()
                                   : classSubject.value(key("subject_id")).toString();
    };

    // Two lookups lead from a class subject to its result: subject id to period, then period id to
    // result. Inserting an existing key replaces its value, so if a subject has two periods the
    // later one in the reply counts.
    QHash<QString, QJsonObject> periodOfSubject;
    for (const QJsonValue& row : periodRows) {
        const QJsonObject period = row.toObject();
        periodOfSubject.insert(period.value(key("subject_id")).toString(), period);
    }
    QHash<QString, QJsonObject> resultOfPeriod;
    for (const QJsonValue& row : results)
        resultOfPeriod.insert(row.toObject().value(key("assessment_period_id")).toString(),
                              row.toObject());

    QJsonArray subjects;
    int approvedCount = 0;
    // Every class subject gets a row, with or without a period or result, so the card lists the
    // full set and the size of subjects can serve as the subject count below.
    for (const QJsonObject& classSubject : classSubjects) {
        const QJsonObject period = periodOfSubject.value(subjectIdOf(classSubject));
        const QJsonValue periodId = period.isEmpty() ? QJsonValue() : period.value(key("id"));
        QJsonObject row{
            {key("subject"), rowOf(classSubject, key("subjects"))},
            {key("assessment_period_id"), period.isEmpty() ? QJsonValue() : periodId},
            {key("period_status"), period.isEmpty() ? QJsonValue() : period.value(key("status"))}};
        const auto result = resultOfPeriod.constFind(periodId.toString());
        if (!period.isEmpty() && result != resultOfPeriod.constEnd()) {
            // The result's fields are laid over the row and replace any of the same name. This is
            // also how status gets in, which the count of approved subjects reads next.
            for (auto field = result->constBegin(); field != result->constEnd(); ++field)
                row.insert(field.key(), field.value());
        } else {
            // Without a result the status tells how far the subject has come: "not_created" when
            // there is no period yet, "pending" when there is one.
            row.insert(key("status"), period.isEmpty() ? key("not_created") : key("pending"));
        }
        if (row.value(key("status")).toString() == approved)
            ++approvedCount;
        subjects.append(row);
    }

    // Empty entries and entries that are not text are dropped, so they count neither in no_on_roll
    // nor in the ranking.
    QStringList roll;
    for (const QJsonValue& row : rollRows) {
        const QString id = row.toString();
        if (!id.isEmpty())
            roll.append(id);
    }

    QHash<QString, Standing> standings;
    for (const QJsonValue& value : classResults) {
        const QJsonObject row = value.toObject();
        const QString learnerId = row.value(key("student_id")).toString();
        const QJsonValue total = row.value(key("total_score"));
        // A missing total must not pass for a zero: it would raise the count and could make an
        // incomplete learner look complete to positionOf.
        if (learnerId.isEmpty() || total.isNull() || total.isUndefined())
            continue;
        Standing& standing = standings[learnerId];
        // A score of 24.5 is added as 24500000. Rounding before adding keeps the sum in whole
        // numbers, so 45.1 + 30.2 and 30.2 + 45.1 both give 75300000 and tie.
        standing.millionths += std::llround(numberOf(total) * 1e6);
        ++standing.count;
    }
    const int subjectCount = static_cast<int>(subjects.size());
    // The learner's own total is given even when some results are still missing; only the place
    // needs all of them. The iterator may be read only if hasTotal is true, as the conditions
    // below make sure.
    const auto own = standings.constFind(studentId);
    const bool hasTotal = own != standings.constEnd();
    const QJsonValue position =
        subjectCount > 0 ? positionOf(studentId, roll, standings, subjectCount) : QJsonValue();

    const QJsonValue endDate = term.value(key("end_date"));
    // The average divides by all the class's subjects, not by the results so far: 420 from 7
    // results in a class of 8 subjects gives 52.5, not 60. Values that cannot be worked out are
    // written as null, so the keys are there in every case.
    const QJsonObject context{
        {key("no_on_roll"), static_cast<int>(roll.size())},
        {key("total_score"), hasTotal ? QJsonValue(own->total()) : QJsonValue()},
        {key("average_score"),
         hasTotal && subjectCount > 0 ? QJsonValue(own->total() / subjectCount) : QJsonValue()},
        {key("position_in_class"), position.isUndefined() ? QJsonValue() : position},
        {key("vacation_date"), endDate.isString() ? endDate : QJsonValue()},
        {key("reopening_date"), reopening.isString() ? reopening : QJsonValue()},
    };
    const QJsonObject detailsRow = details.value_or(QJsonObject());
    const QJsonValue publishedAt = detailsRow.value(key("published_at"));
    // Pending covers every subject that is not approved, those without a period included: 9
    // subjects with 7 approved leave 2. A class without subjects is not ready, although 0 approved
    // equals 0 subjects, hence the test for at least one.
    const QJsonObject summary{
        {key("subjects"), subjectCount},
        {key("approved"), approvedCount},
        {key("pending"), subjectCount - approvedCount},
        {key("published_at"), publishedAt.isUndefined() ? QJsonValue() : publishedAt},
        {key("ready"), subjectCount >= 1 && approvedCount == subjectCount},
    };
    const QJsonValue klass = enrolment->value(key("classes"));
    // Rows that were not found still get a value: attendance becomes 0 of 0 days, details and
    // school become empty objects, and class becomes null.
    co_return QJsonObject{
        {key("student"), student},
        {key("term"), term},
        {key("class"), klass.isObject() ? klass : QJsonValue()},
        {key("subjects"), subjects},
        {key("attendance"),
         attendance ? *attendance : QJsonObject{{key("present_days"), 0}, {key("school_days"), 0}}},
        {key("details"), detailsRow},
        {key("school"), schoolRow.value_or(QJsonObject())},
        {key("report_context"), context},
        {key("summary"), summary},
    };
}

QCoro::Task<QJsonObject> ReportService::batchReports(QString termId, QString classId,
                                                     QStringList studentIds) {
    // The school itself is not used here; the wait makes a signed-out caller fail before the batch
    // is requested.
    co_await mySchool();
    const QJsonObject args{{key("p_term_id"), termId},
                           {key("p_class_id"), classId},
                           {key("p_students"), QJsonArray::fromStringList(studentIds)}};
    const QJsonValue reply = co_await m_client.rpc(key("velmora_report_batch"), args);
    const QJsonValue reports = reply.toObject().value(key("reports"));
    if (!reply.isObject() || !reports.isArray())
        throw PlainError(QStringLiteral("The class report reply holds no list of reports."));
    const QJsonArray given = reports.toArray();
    // All reports are checked before the first photo is signed, so one without its learner fails
    // the whole batch early.
    for (const QJsonValue& report : given) {
        if (!report.toObject().value(key("student")).isObject())
            throw PlainError(QStringLiteral("A class report arrived without its learner."));
    }
    QJsonArray processed;
    // With 12 reports the groups are 0 to 4, 5 to 9 and 10 to 11; the min below keeps the last one
    // inside the list.
    for (qsizetype first = 0; first < given.size(); first += photoSigningGroup) {
        // The signings of one group run together; the next group waits for all of them.
        std::vector<QCoro::Task<QJsonObject>> signings;
        const qsizetype end = std::min(given.size(), first + photoSigningGroup);
        for (qsizetype index = first; index < end; ++index)
            signings.push_back(
                withSignedPhoto(given.at(index).toObject().value(key("student")).toObject()));
        // Tasks are awaited in the order they were started, so each photo returns to its own
        // report and the order of the reply is kept. In the second group, report 7 takes signing
        // 2. A task is moved from here and can be awaited only once.
        for (qsizetype index = first; index < end; ++index) {
            QJsonObject report = given.at(index).toObject();
            report.insert(key("student"), co_await std::move(signings.at(index - first)));
            processed.append(report);
        }
    }
    // Starting from the whole reply lets its other fields through unchanged; only the list of
    // reports is replaced.
    QJsonObject result = reply.toObject();
    result.insert(key("reports"), processed);
    co_return result;
}

QCoro::Task<void> ReportService::saveDetails(QString studentId, QString termId,
                                             QJsonObject values) {
    const MySchool school = co_await mySchool();
    QJsonObject row{
        {key("school_id"), school.id()}, {key("student_id"), studentId}, {key("term_id"), termId}};
    for (auto value = values.constBegin(); value != values.constEnd(); ++value)
        row.insert(value.key(), value.value());
    // The conflict columns are the learner and the term, so saving again meets the existing row
    // and does not add a second one.
    const backend::UpsertOptions onReport{key("student_id,term_id"), false, false};
    co_await m_client.from(key("learner_reports")).upsert(row, onReport).execute();
}

// As this is an upsert, a learner with no learner_reports row yet can be published too. The row
// names no detail columns, only the ids and the time.
QCoro::Task<void> ReportService::publish(QString studentId, QString termId) {
    const MySchool school = co_await mySchool();
    // An instant in UTC with its zone, so that the stored time is right on any machine.
    const QJsonObject row{
        {key("school_id"), school.id()},
        {key("student_id"), studentId},
        {key("term_id"), termId},
        {key("published_at"), Clock::now().toUTC().toString(Qt::ISODateWithMs)},
    };
    const backend::UpsertOptions onReport{key("student_id,term_id"), false, false};
    co_await m_client.from(key("learner_reports")).upsert(row, onReport).execute();
}

QCoro::Task<void> ReportService::unpublish(QString studentId, QString termId) {
    const MySchool school = co_await mySchool();
    // A null published_at marks the report as not published. This is an update and not an upsert,
    // so no row is created for a learner who has none, and the row itself is kept.
    const QJsonObject draft{{key("published_at"), QJsonValue()}};
    co_await school.updateRows(key("learner_reports"), draft)
        .eq(key("student_id"), studentId)
        .eq(key("term_id"), termId)
        .execute();
}

// Only the preferences are sent; which school they belong to is left to the backend function.
// ReportCardStyle::fromJson reads keys such as palette and show_conduct, so the object has to use
// those names.
QCoro::Task<void> ReportService::saveStylePreferences(QJsonObject preferences) {
    const QJsonObject args{{key("p_preferences"), preferences}};
    co_await m_client.rpc(key("velmora_save_report_preferences"), args);
}

// Unlike mySchool, this answers nullopt when there is no staff row or no school embedded in it, so
// callers have to test the result.
QCoro::Task<std::optional<QJsonObject>> ReportService::school() {
    // The name after the exclamation mark tells PostgREST which foreign key to follow from the
    // staff row to its school, which it must know if the tables are linked in more than one way.
    const std::optional<QJsonObject> staff =
        co_await readStaffRow(m_client, key("id,schools:schools!school_users_school_id_fkey(*)"));
    if (!staff || !staff->value(key("schools")).isObject())
        co_return std::nullopt;
    co_return staff->value(key("schools")).toObject();
}

} // namespace velmora::app::reports
