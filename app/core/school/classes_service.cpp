/*
 * Reads and changes a school's classes, their subject links and their class teachers through the
 * backend client. Some reads build a query with MySchool::ownRows and hand it to readOwnSchool,
 * while most other methods await MySchool::resolve first and build their request from the result.
 * The class teacher and standard structure calls go straight to server functions. Adding and
 * renaming share one duplicate-name lookup, and deletion depends on the usage counts read just
 * before it. Classes and subject links can be switched off through `active` without losing their
 * rows.
 */
#include "app/core/school/classes_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

namespace velmora::app::school {

using backend::QueryBuilder;

namespace {

const QString kNameRequired = QStringLiteral("Class name is required.");
const QString kLevelRange = QStringLiteral("Basic level must be between Basic 2 and Basic 9.");
// The nested subjects(...) part embeds the linked subject in each link row, so callers need no
// second read for its name, code and phase.
const QString classSubjectColumns =
    QStringLiteral("id,class_id,subject_id,active,subjects(id,name,code,phase)");

int countOf(const QMap<QString, int>& counts, const QString& key) {
    return counts.value(key, 0);
}

} // namespace

// The client is kept by reference and used after suspension points, so both it and this service
// must outlive any task still running.
ClassesService::ClassesService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonArray> ClassesService::currentYears() {
    QueryBuilder read = MySchool::ownRows(m_client, QStringLiteral("academic_years"));
    read.order(QStringLiteral("name"), false);
    co_return co_await readOwnSchool(m_client, std::move(read), MySchool::profileNotFound);
}

QCoro::Task<QJsonArray> ClassesService::classes(bool includeArchived) {
    QueryBuilder query = MySchool::ownRows(m_client, QStringLiteral("classes"));
    // Archived classes are those with `active` false. Passing true for includeArchived drops the
    // filter, so active and archived classes come back together.
    if (!includeArchived)
        query.eq(QStringLiteral("active"), true);
    // Level is the first sort key; name only settles the order among classes of the same level.
    query.order(QStringLiteral("level"), false).order(QStringLiteral("name"), false);
    co_return co_await readOwnSchool(m_client, std::move(query), MySchool::profileNotFound);
}

// Counts links by reading one row per active link and tallying the class ids: rows for a, a and b
// give a = 2, b = 1. A class without active links has no entry, so look it up with a default of 0.
QCoro::Task<QMap<QString, int>> ClassesService::classSubjectCounts() {
    const MySchool school = co_await MySchool::resolve(m_client);
    const QJsonArray rows =
        co_await school.select(QStringLiteral("class_subjects"), QStringLiteral("class_id"))
            .eq(QStringLiteral("active"), true)
            .execute();
    QMap<QString, int> counts;
    for (const QJsonValue& row : rows) {
        const QJsonValue classId = row.toObject().value(QStringLiteral("class_id"));
        // A null or missing class_id is skipped, which keeps such rows from being tallied under an
        // empty key.
        if (classId.isString())
            ++counts[classId.toString()];
    }
    co_return counts;
}

// The class of the school whose name equals `name` ignoring case. The name is matched
// literally: its pattern characters are escaped, and since the REST grammar turns every "*"
// into a wildcard, a "*" is matched as any one character and the candidates are compared here.
QCoro::Task<std::optional<QJsonObject>>
ClassesService::findClassNamed(MySchool school, QString name, QString columns, QString excludeId) {
    // Escaping must come before the star is replaced. In the other order the "_" put in for "*"
    // would itself be escaped and would match only a literal underscore.
    QString pattern = QueryBuilder::escapeLikePattern(name);
    const bool hasStar = pattern.contains(QLatin1Char('*'));
    pattern.replace(QLatin1Char('*'), QLatin1Char('_'));
    QueryBuilder query = school.select(QStringLiteral("classes"), columns);
    query.ilike(QStringLiteral("name"), pattern);
    // A rename passes the class's own id here, so keeping its name or changing only its capitals
    // is not reported as a duplicate.
    if (!excludeId.isEmpty())
        query.neq(QStringLiteral("id"), excludeId);
    // Without a star the first row is already a true match, so one is enough. With a star the
    // first row may be a false candidate, so all of them must be fetched for the comparison below.
    if (!hasStar)
        query.limit(1);
    const QJsonArray rows = co_await query.execute();
    for (const QJsonValue& row : rows) {
        const QJsonObject object = row.toObject();
        // For the name "A*" the pattern is "A_", which also finds "AB"; this comparison drops "AB"
        // and accepts "a*".
        if (!hasStar ||
            object.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            co_return object;
    }
    co_return std::nullopt;
}

// Trims the name before checking and storing it, so " 7A " is compared and saved as "7A". Levels 2
// and 9 are both accepted. The insert is reached only after the name, level and duplicate checks
// have passed.
QCoro::Task<void> ClassesService::addClass(int level, QString name) {
    const MySchool school = co_await MySchool::resolve(m_client);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw FormatError(kNameRequired);
    if (level < 2 || level > 9)
        throw FormatError(kLevelRange);
    const std::optional<QJsonObject> existing =
        co_await findClassNamed(school, trimmed, QStringLiteral("id,name,active"), QString());
    if (existing) {
        // The lookup does not filter on `active`, so an archived class also holds its name. It
        // gets its own message because the remedy is to restore it; this test needs `active` among
        // the requested columns.
        if (existing->value(QStringLiteral("active")) == QJsonValue(false))
            throw FormatError(QStringLiteral("A class named \"") + trimmed +
                              QStringLiteral("\" already exists in archived classes. Restore it "
                                             "instead of creating another one."));
        throw FormatError(QStringLiteral("A class named \"") + trimmed +
                          QStringLiteral("\" already exists."));
    }
    const QJsonObject row = school.stamped({{QStringLiteral("name"), trimmed},
                                            {QStringLiteral("level"), level},
                                            {QStringLiteral("active"), true}});
    co_await m_client.from(QStringLiteral("classes")).insert(row).execute();
}

QCoro::Task<void> ClassesService::updateClass(QString classId, int level, QString name) {
    const MySchool school = co_await MySchool::resolve(m_client);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw FormatError(kNameRequired);
    if (level < 2 || level > 9)
        throw FormatError(kLevelRange);
    // Archived classes count as duplicates here too, while the class being edited is left out
    // through its id.
    if (co_await findClassNamed(school, trimmed, QStringLiteral("id,name"), classId))
        throw FormatError(QStringLiteral("Another class named \"") + trimmed +
                          QStringLiteral("\" already exists."));
    // `active` is not among the changes, so editing an archived class does not restore it.
    const QJsonObject changes{{QStringLiteral("name"), trimmed}, {QStringLiteral("level"), level}};
    co_await school.update(QStringLiteral("classes"), classId, changes);
}

// Archives or restores a class by its flag alone; its subject links and other rows are not touched
// here.
QCoro::Task<void> ClassesService::setClassActive(QString classId, bool active) {
    const MySchool school = co_await MySchool::resolve(m_client);
    const QJsonObject changes{{QStringLiteral("active"), active}};
    co_await school.update(QStringLiteral("classes"), classId, changes);
}

// Counts the rows that refer to the class in four tables, by fetching just their ids and taking
// the array sizes. There is no filter on `active`, so class_subjects includes links that were
// switched off and can exceed the number from classSubjectCounts.
QCoro::Task<QMap<QString, int>> ClassesService::classUsage(QString classId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    auto idsOf = [&school, &classId](const QString& table) {
        return school.select(table, QStringLiteral("id"))
            .eq(QStringLiteral("class_id"), classId)
            .execute();
    };
    // A QCoro::Task starts running when it is created, so the four reads are under way before the
    // first is awaited. Awaiting inside each idsOf call would make them run one after another.
    QCoro::Task<QJsonArray> enrolments = idsOf(QStringLiteral("student_enrolments"));
    QCoro::Task<QJsonArray> teaching = idsOf(QStringLiteral("teacher_assignments"));
    QCoro::Task<QJsonArray> periods = idsOf(QStringLiteral("assessment_periods"));
    QCoro::Task<QJsonArray> links = idsOf(QStringLiteral("class_subjects"));
    QMap<QString, int> usage;
    usage.insert(QStringLiteral("enrolments"), int((co_await std::move(enrolments)).size()));
    usage.insert(QStringLiteral("teacher_assignments"), int((co_await std::move(teaching)).size()));
    usage.insert(QStringLiteral("assessment_periods"), int((co_await std::move(periods)).size()));
    usage.insert(QStringLiteral("class_subjects"), int((co_await std::move(links)).size()));
    co_return usage;
}

// The class's subject links and class-teacher rows go with the class in the server's one
// delete statement, so a refused delete leaves them untouched.
QCoro::Task<void> ClassesService::deleteClass(QString classId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    // Counts are taken again here instead of trusting what a caller saw earlier. Subject links are
    // left out of the sum: a class with 0 enrolments, 0 assignments, 0 periods and 12 links may be
    // deleted.
    const QMap<QString, int> usage = co_await classUsage(classId);
    if (countOf(usage, QStringLiteral("enrolments")) +
            countOf(usage, QStringLiteral("teacher_assignments")) +
            countOf(usage, QStringLiteral("assessment_periods")) >
        0)
        throw FormatError(
            QStringLiteral("This class already has enrolments, teacher assignments or "
                           "assessment records. Archive it instead of deleting it."));
    co_await school.remove(QStringLiteral("classes"), classId);
}

// Returns inactive links along with active ones, so a caller that wants only the subjects on offer
// must check `active` in each row.
QCoro::Task<QJsonArray> ClassesService::classSubjects(QString classId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_return co_await school.select(QStringLiteral("class_subjects"), classSubjectColumns)
        .eq(QStringLiteral("class_id"), classId)
        .order(QStringLiteral("subject_id"), false)
        .execute();
}

// One read beside the caller's row instead of one per class after it.
QCoro::Task<QHash<QString, QJsonArray>> ClassesService::classSubjectsByClass() {
    QueryBuilder read =
        MySchool::ownRows(m_client, QStringLiteral("class_subjects"), classSubjectColumns);
    read.order(QStringLiteral("subject_id"), false);
    const QJsonArray rows =
        co_await readOwnSchool(m_client, std::move(read), MySchool::profileNotFound);
    QHash<QString, QJsonArray> byClass;
    // Appending keeps the order of the read, so each class's rows stay sorted by subject_id. A
    // class with no links has no entry in the hash.
    for (const QJsonValue& row : rows)
        byClass[row.toObject().value(QStringLiteral("class_id")).toString()].append(row);
    co_return byClass;
}

QCoro::Task<void> ClassesService::addSubjectToClass(QString classId, QString subjectId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    backend::UpsertOptions options;
    // The class and subject pair identifies a link, so adding a subject that was removed earlier
    // sets the existing row's `active` back to true instead of creating a second row.
    options.onConflict = QStringLiteral("class_id,subject_id");
    const QJsonObject row = school.stamped({{QStringLiteral("class_id"), classId},
                                            {QStringLiteral("subject_id"), subjectId},
                                            {QStringLiteral("active"), true}});
    co_await m_client.from(QStringLiteral("class_subjects")).upsert(row, options).execute();
}

// Takes the id of the link row, not of the subject. The row stays with `active` false, which
// addSubjectToClass can later reverse.
QCoro::Task<void> ClassesService::removeSubjectFromClass(QString classSubjectId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    const QJsonObject changes{{QStringLiteral("active"), false}};
    co_await school.update(QStringLiteral("class_subjects"), classSubjectId, changes);
}

// Looks up the teacher for one class in one academic year; the result is empty when no row matches
// both ids.
QCoro::Task<std::optional<QJsonObject>>
ClassesService::classTeacherAssignment(QString classId, QString academicYearId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_return co_await school
        .select(QStringLiteral("class_teacher_assignments"),
                QStringLiteral("teacher_user_id,can_register_learners"))
        .eq(QStringLiteral("class_id"), classId)
        .eq(QStringLiteral("academic_year_id"), academicYearId)
        .maybeSingle();
}

QCoro::Task<void> ClassesService::assignClassTeacher(bool mayRegister, QString classId,
                                                     std::optional<QString> teacherUserId,
                                                     QString academicYearId) {
    const QJsonObject args{{QStringLiteral("p_class_id"), classId},
                           {QStringLiteral("p_year_id"), academicYearId},
                           {QStringLiteral("p_teacher_id"), teacherUserId
                                                                ? QJsonValue(*teacherUserId)
                                                                : QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("p_can_register"), mayRegister}};
    co_await m_client.rpc(QStringLiteral("velmora_save_class_teacher"), args);
}

QCoro::Task<QJsonObject> ClassesService::setupStandardAcademicStructure() {
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("setup_standard_academic_structure"));
    // A reply that is not a JSON object becomes an empty object, so callers can read keys from the
    // result without checking its type.
    co_return reply.isObject() ? reply.toObject() : QJsonObject();
}

} // namespace velmora::app::school
