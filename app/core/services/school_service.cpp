/*
 * Turns the handling of a school's classes, subjects and class teachers into backend requests for
 * the signed-in user's own school. Most operations first await schoolId(), which reads the staff
 * row through profile() and throws when it yields no school; the id then goes into the filters or
 * the new row. It is looked up anew in each operation rather than stored. Class writes check the
 * name or the usage before they send anything, and updates of existing rows end in
 * updateSchoolRow(). The two operations that call a server function skip the school lookup.
 */
#include "core/services/school_service.h"

#include "core/services/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/errors.h"

namespace velmora::app {

using backend::PlainError;
using backend::QueryBuilder;

namespace {

// The schools part embeds the whole school row through the named foreign key, so one request
// brings both. schoolId() and isAdmin() read school_id and role from this row, so those two
// columns have to stay in the list.
const QString kProfileColumns =
    QStringLiteral("id,school_id,role,full_name,schools:schools!school_users_school_id_fkey(*)");

const QString kNameRequired = QStringLiteral("Class name is required.");
// The limits in this text repeat the 2 and 9 tested in addClass() and updateClass(); change them
// together.
const QString kLevelRange = QStringLiteral("Basic level must be between Basic 2 and Basic 9.");

// A key missing from the map counts as 0, so the keys deleteClass() asks for must be spelled
// exactly as classUsage() inserts them.
int countOf(const QMap<QString, int>& counts, const QString& key) {
    return counts.value(key, 0);
}

} // namespace

SchoolService::SchoolService(backend::BackendClient& client)
    : m_client(client)
    , m_photos(client) {}

// Without a staff row the result is empty rather than an error. schoolId() turns that into an
// exception, while isAdmin() answers false.
QCoro::Task<std::optional<QJsonObject>> SchoolService::profile() {
    co_return co_await readStaffRow(m_client, kProfileColumns);
}

QCoro::Task<QString> SchoolService::schoolId() {
    // schoolIdOf() gives empty text both for a missing row and for a row without a school, so both
    // cases end in the same error and callers can rely on a non-empty id.
    const QString school = schoolIdOf(co_await profile());
    if (school.isEmpty())
        throw PlainError(QStringLiteral("Your school profile could not be found."));
    co_return school;
}

QCoro::Task<bool> SchoolService::isAdmin() {
    const std::optional<QJsonObject> row = co_await profile();
    if (!row)
        co_return false;
    // A missing role reads as empty text and so gives false. The comparison is exact, capitals
    // included.
    const QString role = row->value(QStringLiteral("role")).toString();
    co_return role == QLatin1String("school_admin") || role == QLatin1String("platform_admin");
}

QCoro::Task<QJsonArray> SchoolService::currentYears() {
    const QString school = co_await schoolId();
    // The school is the only filter, so all its academic years come back, ordered by name.
    co_return co_await m_client.from(QStringLiteral("academic_years"))
        .select()
        .eq(QStringLiteral("school_id"), school)
        .order(QStringLiteral("name"), false)
        .execute();
}

QCoro::Task<QJsonArray> SchoolService::classes(bool includeArchived) {
    const QString school = co_await schoolId();
    QueryBuilder query = m_client.from(QStringLiteral("classes"));
    query.select().eq(QStringLiteral("school_id"), school);
    // The builder is changed in place, so this filter stays on the query although the returned
    // value is not used.
    if (!includeArchived)
        query.eq(QStringLiteral("active"), true);
    co_return co_await query.order(QStringLiteral("level"), false)
        .order(QStringLiteral("name"), false)
        .execute();
}

// Tallies one row per active link here instead of sending a request for each class. Three links of
// class A and one of class B give A 3 and B 1. A class without active links has no entry at all,
// so a lookup needs a default of 0.
QCoro::Task<QMap<QString, int>> SchoolService::classSubjectCounts() {
    const QString school = co_await schoolId();
    const QJsonArray rows = co_await m_client.from(QStringLiteral("class_subjects"))
                                .select(QStringLiteral("class_id"))
                                .eq(QStringLiteral("school_id"), school)
                                .eq(QStringLiteral("active"), true)
                                .execute();
    QMap<QString, int> counts;
    for (const QJsonValue& row : rows) {
        const QJsonValue classId = row.toObject().value(QStringLiteral("class_id"));
        // The index operator starts a new class at 0 before the increment. Rows whose class_id is
        // null or not text are skipped.
        if (classId.isString())
            ++counts[classId.toString()];
    }
    co_return counts;
}

// The class of the school whose name equals `name` ignoring case. The name is matched
// literally: its pattern characters are escaped, and since the REST grammar turns every "*"
// into a wildcard, a "*" is matched as any one character and the candidates are compared here.
QCoro::Task<std::optional<QJsonObject>>
SchoolService::findClassNamed(QString school, QString name, QString columns, QString excludeId) {
    // The escaping has to come before the star is replaced, since an underscore put in earlier
    // would be escaped too and lose its wildcard meaning. "Basic 7*" becomes "Basic 7_", which
    // also fetches "Basic 7A"; the comparison in the loop then drops that one.
    QString pattern = QueryBuilder::escapeLikePattern(name);
    // Read before the replacement below, after which no star is left to find.
    const bool hasStar = pattern.contains(QLatin1Char('*'));
    pattern.replace(QLatin1Char('*'), QLatin1Char('_'));
    QueryBuilder query = m_client.from(QStringLiteral("classes"));
    query.select(columns)
        .eq(QStringLiteral("school_id"), school)
        .ilike(QStringLiteral("name"), pattern);
    // updateClass() passes the class being edited, so that a class keeping its own name does not
    // clash with itself.
    if (!excludeId.isEmpty())
        query.neq(QStringLiteral("id"), excludeId);
    // Without a star one row is proof enough. With one, the first row may be a different name that
    // merely fits the pattern, so all candidates are fetched.
    if (!hasStar)
        query.limit(1);
    const QJsonArray rows = co_await query.execute();
    // Without a star the first row is returned as it is, because the query has already decided.
    // With a star the name column is compared, so the requested columns must include name or no
    // candidate could match.
    for (const QJsonValue& row : rows) {
        const QJsonObject object = row.toObject();
        if (!hasStar ||
            object.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            co_return object;
    }
    co_return std::nullopt;
}

QCoro::Task<void> SchoolService::addClass(int level, QString name) {
    const QString school = co_await schoolId();
    // The trimmed name is used for the check, the search and the stored row alike, so a name of
    // blanks is refused and outer spaces cannot hide a duplicate.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw PlainError(kNameRequired);
    // Levels 2 and 9 pass, 1 and 10 are refused. This runs before the name search, so a bad level
    // costs no further request.
    if (level < 2 || level > 9)
        throw PlainError(kLevelRange);
    // Archived classes are searched too, since findClassNamed() does not filter on active. The
    // active column is requested because the choice of message below depends on it.
    const std::optional<QJsonObject> existing =
        co_await findClassNamed(school, trimmed, QStringLiteral("id,name,active"), QString());
    if (existing) {
        // Only a stored false counts as archived; a null or missing value leads to the general
        // message.
        if (existing->value(QStringLiteral("active")) == QJsonValue(false))
            throw PlainError(QStringLiteral("A class named \"") + trimmed +
                             QStringLiteral("\" already exists in archived classes. Restore it "
                                            "instead of creating another one."));
        throw PlainError(QStringLiteral("A class named \"") + trimmed +
                         QStringLiteral("\" already exists."));
    }
    // Sent as active, so that classes() lists the new class even when archived ones are left out.
    const QJsonObject row{{QStringLiteral("school_id"), school},
                          {QStringLiteral("name"), trimmed},
                          {QStringLiteral("level"), level},
                          {QStringLiteral("active"), true}};
    co_await m_client.from(QStringLiteral("classes")).insert(row).execute();
}

// Applies the same name and level rules as addClass(), so the two must be changed together. A
// change of level alone, or of capitals in the class's own name, passes the name search. The name
// of an archived class is still taken.
QCoro::Task<void> SchoolService::updateClass(QString classId, int level, QString name) {
    const QString school = co_await schoolId();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw PlainError(kNameRequired);
    if (level < 2 || level > 9)
        throw PlainError(kLevelRange);
    if (co_await findClassNamed(school, trimmed, QStringLiteral("id,name"), classId))
        throw PlainError(QStringLiteral("Another class named \"") + trimmed +
                         QStringLiteral("\" already exists."));
    // The active flag is left out, so editing an archived class does not restore it.
    const QJsonObject changes{{QStringLiteral("name"), trimmed}, {QStringLiteral("level"), level}};
    const QString table = QStringLiteral("classes");
    co_await updateSchoolRow(table, classId, school, changes);
}

// False archives the class and true restores it. Only this one column is sent, so the class keeps
// its name and level, and its name stays reserved while it is archived.
QCoro::Task<void> SchoolService::setClassActive(QString classId, bool active) {
    const QString school = co_await schoolId();
    const QJsonObject changes{{QStringLiteral("active"), active}};
    const QString table = QStringLiteral("classes");
    co_await updateSchoolRow(table, classId, school, changes);
}

QCoro::Task<QMap<QString, int>> SchoolService::classUsage(QString classId) {
    const QString school = co_await schoolId();
    // A plain lambda that hands back the task of execute(), not a coroutine itself. Its captured
    // references point to values in this coroutine's frame, which outlives the calls.
    auto idsOf = [this, &school, &classId](const QString& table) {
        return m_client.from(table)
            .select(QStringLiteral("id"))
            .eq(QStringLiteral("school_id"), school)
            .eq(QStringLiteral("class_id"), classId)
            .execute();
    };
    // All four requests are created before the first is awaited, so their waiting times overlap.
    // Awaiting each one where it is created would run them one after the other.
    QCoro::Task<QJsonArray> enrolments = idsOf(QStringLiteral("student_enrolments"));
    QCoro::Task<QJsonArray> teaching = idsOf(QStringLiteral("teacher_assignments"));
    QCoro::Task<QJsonArray> periods = idsOf(QStringLiteral("assessment_periods"));
    QCoro::Task<QJsonArray> links = idsOf(QStringLiteral("class_subjects"));
    QMap<QString, int> usage;
    usage.insert(QStringLiteral("enrolments"), int((co_await std::move(enrolments)).size()));
    usage.insert(QStringLiteral("teacher_assignments"), int((co_await std::move(teaching)).size()));
    usage.insert(QStringLiteral("assessment_periods"), int((co_await std::move(periods)).size()));
    // Inactive links are counted too, because idsOf() filters only on the school and the class.
    usage.insert(QStringLiteral("class_subjects"), int((co_await std::move(links)).size()));
    co_return usage;
}

// The class's subject links and class-teacher rows go with the class in the server's one
// delete statement, so a refused delete leaves them untouched.
QCoro::Task<void> SchoolService::deleteClass(QString classId) {
    const QString school = co_await schoolId();
    const QMap<QString, int> usage = co_await classUsage(classId);
    // A single record of any of these kinds blocks the delete: counts of 0, 1 and 0 add up to 1,
    // which is above 0. The class_subjects count is left out, because those links are removed
    // together with the class.
    if (countOf(usage, QStringLiteral("enrolments")) +
            countOf(usage, QStringLiteral("teacher_assignments")) +
            countOf(usage, QStringLiteral("assessment_periods")) >
        0)
        throw PlainError(QStringLiteral("This class already has enrolments, teacher assignments or "
                                        "assessment records. Archive it instead of deleting it."));
    // Both filters are needed: without the id the request would cover all classes of the school,
    // and without the school it would rest on the id alone.
    co_await m_client.from(QStringLiteral("classes"))
        .deleteRows()
        .eq(QStringLiteral("id"), classId)
        .eq(QStringLiteral("school_id"), school)
        .execute();
}

QCoro::Task<QJsonArray> SchoolService::subjects(bool includeArchived) {
    const QString school = co_await schoolId();
    QueryBuilder query = m_client.from(QStringLiteral("subjects"));
    query.select().eq(QStringLiteral("school_id"), school);
    if (!includeArchived)
        query.eq(QStringLiteral("active"), true);
    co_return co_await query.order(QStringLiteral("name"), false).execute();
}

// The code is stored trimmed and in capitals, so " eng " becomes "ENG". updateSubject() cleans its
// values the same way, which keeps a code in one form whether it was added or edited.
QCoro::Task<void> SchoolService::addSubject(QString code, QString name, QString phase) {
    const QString school = co_await schoolId();
    const QJsonObject row{{QStringLiteral("school_id"), school},
                          {QStringLiteral("name"), name.trimmed()},
                          {QStringLiteral("code"), code.trimmed().toUpper()},
                          {QStringLiteral("phase"), phase.trimmed()},
                          {QStringLiteral("active"), true}};
    co_await m_client.from(QStringLiteral("subjects")).insert(row).execute();
}

// All four parameters are strings and the subject id comes second, after the code, so swapped
// arguments still compile. Check the order at each call.
QCoro::Task<void> SchoolService::updateSubject(QString code, QString subjectId, QString name,
                                               QString phase) {
    const QString school = co_await schoolId();
    const QJsonObject changes{{QStringLiteral("name"), name.trimmed()},
                              {QStringLiteral("code"), code.trimmed().toUpper()},
                              {QStringLiteral("phase"), phase.trimmed()}};
    const QString table = QStringLiteral("subjects");
    co_await updateSchoolRow(table, subjectId, school, changes);
}

QCoro::Task<void> SchoolService::setSubjectActive(QString subjectId, bool active) {
    const QString school = co_await schoolId();
    const QJsonObject changes{{QStringLiteral("active"), active}};
    const QString table = QStringLiteral("subjects");
    co_await updateSchoolRow(table, subjectId, school, changes);
}

// Unlike deleteClass(), this sends the delete without counting uses first. To take a subject out
// of the default list but keep its row, use setSubjectActive() with false.
QCoro::Task<void> SchoolService::deleteSubject(QString subjectId) {
    const QString school = co_await schoolId();
    co_await m_client.from(QStringLiteral("subjects"))
        .deleteRows()
        .eq(QStringLiteral("id"), subjectId)
        .eq(QStringLiteral("school_id"), school)
        .execute();
}

QCoro::Task<QJsonArray> SchoolService::classSubjects(QString classId) {
    const QString school = co_await schoolId();
    // Links switched off by removeSubjectFromClass() are returned as well, so callers have to look
    // at active; classSubjectCounts() counts only the active ones. The order follows the subject
    // id, not the subject's name.
    co_return co_await m_client.from(QStringLiteral("class_subjects"))
        .select(QStringLiteral("id,class_id,subject_id,active,subjects(id,name,code,phase)"))
        .eq(QStringLiteral("school_id"), school)
        .eq(QStringLiteral("class_id"), classId)
        .order(QStringLiteral("subject_id"), false)
        .execute();
}

QCoro::Task<void> SchoolService::addSubjectToClass(QString classId, QString subjectId) {
    const QString school = co_await schoolId();
    backend::UpsertOptions options;
    // Class and subject together identify a link. Adding a subject that was removed earlier
    // therefore hits its existing row and sets it active again instead of creating a second link.
    options.onConflict = QStringLiteral("class_id,subject_id");
    const QJsonObject row{{QStringLiteral("school_id"), school},
                          {QStringLiteral("class_id"), classId},
                          {QStringLiteral("subject_id"), subjectId},
                          {QStringLiteral("active"), true}};
    co_await m_client.from(QStringLiteral("class_subjects")).upsert(row, options).execute();
}

// Expects the id of the link row, not of the subject. The row stays in the table, switched off,
// ready for addSubjectToClass() to switch on again.
QCoro::Task<void> SchoolService::removeSubjectFromClass(QString classSubjectId) {
    const QString school = co_await schoolId();
    const QJsonObject changes{{QStringLiteral("active"), false}};
    const QString table = QStringLiteral("class_subjects");
    co_await updateSchoolRow(table, classSubjectId, school, changes);
}

QCoro::Task<std::optional<QJsonObject>>
SchoolService::classTeacherAssignment(QString classId, QString academicYearId) {
    const QString school = co_await schoolId();
    // A class without a teacher for that year is a normal case and gives an empty result. The
    // filters name both class and year, as a class can have a different teacher each year.
    co_return co_await m_client.from(QStringLiteral("class_teacher_assignments"))
        .select(QStringLiteral("teacher_user_id,can_register_learners"))
        .eq(QStringLiteral("school_id"), school)
        .eq(QStringLiteral("class_id"), classId)
        .eq(QStringLiteral("academic_year_id"), academicYearId)
        .maybeSingle();
}

QCoro::Task<void> SchoolService::assignClassTeacher(bool mayRegister, QString classId,
                                                    std::optional<QString> teacherUserId,
                                                    QString academicYearId) {
    // A missing teacher is sent as an explicit null rather than left out, so the server function
    // receives the same four arguments in either case. No school id is among them.
    const QJsonObject args{{QStringLiteral("p_class_id"), classId},
                           {QStringLiteral("p_year_id"), academicYearId},
                           {QStringLiteral("p_teacher_id"), teacherUserId
                                                                ? QJsonValue(*teacherUserId)
                                                                : QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("p_can_register"), mayRegister}};
    co_await m_client.rpc(QStringLiteral("velmora_save_class_teacher"), args);
}

QCoro::Task<QJsonObject> SchoolService::setupStandardAcademicStructure() {
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("setup_standard_academic_structure"));
    // A reply of another kind, such as null or an array, becomes an empty object, so callers can
    // look up keys without testing the type first.
    co_return reply.isObject() ? reply.toObject() : QJsonObject();
}

// Shared last step of the class, subject and link updates. The table must have id and school_id
// columns, and columns not named in changes keep their values.
QCoro::Task<void> SchoolService::updateSchoolRow(QString table, QString id, QString school,
                                                 QJsonObject changes) {
    // The school filter keeps a stale or forged id from touching another school's row.
    co_await m_client.from(table)
        .update(changes)
        .eq(QStringLiteral("id"), id)
        .eq(QStringLiteral("school_id"), school)
        .execute();
}

} // namespace velmora::app
