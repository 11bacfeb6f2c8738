/*
 * Reads and changes the data of the caller's school: its profile, academic years, terms, users,
 * invitations and activity history. Most methods first resolve the caller's school and then limit
 * their query to it or check the row against it. Reads and updates of the profile also publish the
 * row through one shared notifier, so that the screens see the same values. Most changes are
 * followed by audit(), which comes last, because its entry describes something already stored.
 * Input that breaks a rule is refused with a FormatError before anything is written.
 */
#include "app/core/school/admin_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/service_support.h"
#include "app/core/common/value_notifier.h"
#include "app/core/common/when_all.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QSet>
#include <QtDebug>

namespace velmora::app::school {

namespace {

// The school row as every screen shares it through schoolProfileNotifier().
const QString kSchoolColumns =
    QStringLiteral("id,name,school_code,region,district,address,phone,email,logo_url,"
                   "platform_status,suspension_reason,suspended_at");
const QString kNotLinked = QStringLiteral("Your account is not linked to a school.");
const QString kSchoolNotSaved =
    QStringLiteral("The school profile was not saved: only an administrator of a school that is "
                   "not suspended can change it.");
// Shown when the update of a term returns no row, even though the term was found just before.
const QString kTermNotSaved =
    QStringLiteral("The term dates were not saved: only an administrator of a school that is not "
                   "suspended can change them.");
// Both createAcademicYear() and ensureTerms() work from this list, so a name changed here would
// make ensureTerms() add the new name to existing years.
const QStringList kStandardTerms{QStringLiteral("Term 1"), QStringLiteral("Term 2"),
                                 QStringLiteral("Term 3")};

// Writes a time with milliseconds for the audit details, or JSON null for one that was not given.
QJsonValue isoDateTime(const std::optional<QDateTime>& value) {
    return value ? QJsonValue(value->toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
}

} // namespace

AdminService::AdminService(backend::BackendClient& client)
    : m_client(client) {}

// One notifier for all instances of the service, created at first use and never destroyed, so
// listeners may hold on to it until the program ends.
ValueNotifier& AdminService::schoolProfileNotifier() {
    static ValueNotifier* notifier = new ValueNotifier();
    return *notifier;
}

// Resolves the caller's school anew at each call, with the message for an account that has none.
QCoro::Task<MySchool> AdminService::requireSchool() {
    co_return co_await MySchool::resolve(m_client, kNotLinked);
}

// An absent school is published as an invalid QVariant, which listeners can tell from a row.
void AdminService::publishSchool(const std::optional<QJsonObject>& school) {
    schoolProfileNotifier().setValue(school ? QVariant(*school) : QVariant());
}

// Gives nullopt when nobody is signed in, and then publishes nothing. A signed-in caller without a
// school still gets a profile with role and name, and the notifier is set to empty.
QCoro::Task<std::optional<WorkspaceProfile>> AdminService::workspaceProfile() {
    const Caller caller = co_await Caller::read(m_client);
    if (!caller.isSignedIn())
        co_return std::nullopt;
    WorkspaceProfile profile;
    profile.role = caller.role();
    profile.fullName = caller.fullName();
    if (caller.hasSchool())
        profile.school = co_await m_client.from(QStringLiteral("schools"))
                             .select(kSchoolColumns)
                             .eq(QStringLiteral("id"), caller.schoolId())
                             .maybeSingle();
    publishSchool(profile.school);
    co_return profile;
}

// The caller's row and the school's come in one request.
QCoro::Task<QJsonObject> AdminService::school() {
    const Caller caller = co_await Caller::readWithSchool(kSchoolColumns, m_client);
    // Comes before the fallback read, which needs the school's id for its filter.
    const MySchool school = caller.school(kNotLinked);
    std::optional<QJsonObject> row = caller.schoolRow();
    // Hidden by the row rules: read on its own, so the backend refuses it as for any single row.
    if (!row)
        row = co_await m_client.from(QStringLiteral("schools"))
                  .select(kSchoolColumns)
                  .eq(QStringLiteral("id"), school.id())
                  .single();
    // The row is set on both paths by now, since single() gives an object and not an optional.
    publishSchool(row);
    co_return *row;
}

// Saves the profile form and publishes the row as the server returned it, so the screens show what
// was stored and not what was typed.
QCoro::Task<void> AdminService::updateSchool(SchoolProfileForm form) {
    const MySchool school = co_await requireSchool();
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        throw FormatError(QStringLiteral("School name is required."));
    QJsonObject changes{{QStringLiteral("name"), name},
                        {QStringLiteral("region"), cleanText(form.region)},
                        {QStringLiteral("district"), cleanText(form.district)},
                        {QStringLiteral("address"), cleanText(form.address)},
                        {QStringLiteral("phone"), cleanText(form.phone)},
                        {QStringLiteral("email"), cleanText(form.email)},
                        {QStringLiteral("logo_url"), cleanText(form.logoUrl)}};
    const QString code = form.schoolCode.trimmed();
    // A blank code is left out of the update, so the stored one stays. Otherwise it is saved
    // trimmed and in capitals: " ab12 " becomes "AB12".
    if (!code.isEmpty())
        changes.insert(QStringLiteral("school_code"), code.toUpper());
    // Row rules turn an update that the caller may not make into one of no rows.
    const std::optional<QJsonObject> row = co_await m_client.from(QStringLiteral("schools"))
                                               .update(changes)
                                               .eq(QStringLiteral("id"), school.id())
                                               .select(kSchoolColumns)
                                               .maybeSingle();
    if (!row)
        MySchool::refuseUnchanged(m_client, kSchoolNotSaved);
    publishSchool(row);
    const QJsonObject details{{QStringLiteral("name"), name}};
    co_await audit(QStringLiteral("school.updated"), QStringLiteral("schools"), school.id(),
                   details);
}

// Each year carries its terms nested in the same row, so one read is enough for both.
QCoro::Task<QJsonArray> AdminService::academicYears() {
    backend::QueryBuilder read =
        MySchool::ownRows(m_client, QStringLiteral("academic_years"),
                          QStringLiteral("id,name,is_current,terms(id,name,start_date,end_date)"));
    read.order(QStringLiteral("name"), false);
    co_return co_await readOwnSchool(m_client, std::move(read), kNotLinked);
}

// Creates a year and then its three standard terms. The name is checked first, so an empty one
// costs no request. The year starts as not current; setCurrentAcademicYear() is the step that
// makes it so.
QCoro::Task<void> AdminService::createAcademicYear(QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw FormatError(QStringLiteral("Academic year is required."));
    const MySchool school = co_await requireSchool();
    const QJsonObject row =
        school.stamped({{QStringLiteral("name"), trimmed}, {QStringLiteral("is_current"), false}});
    // The new id is read back because the term rows and the audit entry refer to it.
    const QJsonObject year = co_await m_client.from(QStringLiteral("academic_years"))
                                 .insert(row)
                                 .select(QStringLiteral("id"))
                                 .single();
    const QString yearId = year.value(QStringLiteral("id")).toString();
    QJsonArray terms;
    for (const QString& term : kStandardTerms)
        terms.append(QJsonObject{{QStringLiteral("academic_year_id"), yearId},
                                 {QStringLiteral("name"), term}});
    // The three terms go in one insert, without dates; updateTerm() sets those later.
    co_await m_client.from(QStringLiteral("terms")).insert(terms).execute();
    const QJsonObject details{{QStringLiteral("name"), trimmed}};
    co_await audit(QStringLiteral("academic_year.created"), QStringLiteral("academic_years"),
                   yearId, details);
}

// Adds the standard terms that a year lacks and leaves the existing ones as they are. Calling it
// again on a complete year changes nothing and writes no audit entry.
QCoro::Task<void> AdminService::ensureTerms(QString academicYearId) {
    const MySchool school = co_await requireSchool();
    // The lookup goes through the caller's school, since the id comes from outside; without a row
    // the year is refused before its terms are touched.
    const std::optional<QJsonObject> year =
        co_await school.select(QStringLiteral("academic_years"), QStringLiteral("id"))
            .eq(QStringLiteral("id"), academicYearId)
            .maybeSingle();
    if (!year)
        throw FormatError(QStringLiteral("Academic year does not belong to this school."));
    const QJsonArray existing = co_await m_client.from(QStringLiteral("terms"))
                                    .select(QStringLiteral("id,name"))
                                    .eq(QStringLiteral("academic_year_id"), academicYearId)
                                    .execute();
    QSet<QString> names;
    // Names are compared trimmed and in lower case. With "TERM 1 " and "Term 3" stored, only "Term
    // 2" is missing; a name such as "First Term" matches none of the three.
    for (const QJsonValue& term : existing)
        names.insert(term.toObject().value(QStringLiteral("name")).toString().trimmed().toLower());
    QJsonArray missingRows;
    QJsonArray missingNames;
    for (const QString& term : kStandardTerms) {
        if (names.contains(term.toLower()))
            continue;
        missingRows.append(QJsonObject{{QStringLiteral("academic_year_id"), academicYearId},
                                       {QStringLiteral("name"), term}});
        missingNames.append(term);
    }
    if (missingRows.isEmpty())
        co_return;
    co_await m_client.from(QStringLiteral("terms")).insert(missingRows).execute();
    const QJsonObject details{{QStringLiteral("terms"), missingNames}};
    co_await audit(QStringLiteral("terms.created_missing"), QStringLiteral("academic_years"),
                   academicYearId, details);
}

// Changes one or both dates of a term. A date that is not given keeps its stored value, so a date
// cannot be cleared through this method.
QCoro::Task<void> AdminService::updateTerm(QString termId, std::optional<QDateTime> start,
                                           std::optional<QDateTime> end) {
    const MySchool school = co_await requireSchool();
    const std::optional<QJsonObject> term =
        co_await m_client.from(QStringLiteral("terms"))
            .select(QStringLiteral("id,academic_year_id,academic_years!inner(school_id)"))
            .eq(QStringLiteral("id"), termId)
            .maybeSingle();
    // The school is reached through the term's academic year. A term that was not found, or one
    // without a school id, leaves this empty.
    const QString termSchool = term ? term->value(QStringLiteral("academic_years"))
                                          .toObject()
                                          .value(QStringLiteral("school_id"))
                                          .toString()
                                    : QString();
    // The test for empty stands apart from the comparison, so a missing value is refused whatever
    // the caller's school id is.
    if (termSchool.isEmpty() || termSchool != school.id())
        throw FormatError(QStringLiteral("Term does not belong to this school."));
    // Only the days are compared, as only days are stored: a start at 15:00 and an end at 08:00 on
    // the same day are accepted.
    if (start && end && end->date() < start->date())
        throw FormatError(QStringLiteral("Term end date cannot be before the start date."));
    QJsonObject changes;
    if (start)
        changes.insert(QStringLiteral("start_date"), dayValue(start->date()));
    if (end)
        changes.insert(QStringLiteral("end_date"), dayValue(end->date()));
    // With neither date given there is nothing to save, and no audit entry is written.
    if (changes.isEmpty())
        co_return;
    const std::optional<QJsonObject> changed = co_await m_client.from(QStringLiteral("terms"))
                                                   .update(changes)
                                                   .eq(QStringLiteral("id"), termId)
                                                   .select(QStringLiteral("id"))
                                                   .maybeSingle();
    // The term was found above, so no row here means that the update itself was not carried out.
    if (!changed)
        MySchool::refuseUnchanged(m_client, kTermNotSaved);
    // The entry keeps the full times as they were passed, with null for a date that was left
    // unchanged, while the columns hold only days.
    const QJsonObject details{{QStringLiteral("start_date"), isoDateTime(start)},
                              {QStringLiteral("end_date"), isoDateTime(end)}};
    co_await audit(QStringLiteral("term.updated"), QStringLiteral("terms"), termId, details);
}

// The procedure records the change in the audit trail in its own transaction.
QCoro::Task<void> AdminService::setCurrentAcademicYear(QString academicYearId) {
    const MySchool school = co_await requireSchool();
    const QJsonObject args{{QStringLiteral("p_school_id"), school.id()},
                           {QStringLiteral("p_year_id"), academicYearId}};
    co_await m_client.rpc(QStringLiteral("set_current_academic_year"), args);
}

// One request for the caller with the school's learners and classes, beside one for the subjects
// the caller reads: those of the shared catalogue and of the caller's school.
QCoro::Task<QJsonArray> AdminService::setupCounts() {
    // Checked before the reads are built, so a signed-out caller gets the message without a
    // request.
    if (currentUserId(m_client).isEmpty())
        throw FormatError(kNotLinked);
    backend::QueryBuilder subjects =
        MySchool::ownRows(m_client, QStringLiteral("subjects"), QStringLiteral("id"));
    // Applies to the builder itself; subjects that are not active are left out of the count.
    subjects.eq(QStringLiteral("active"), true);
    QCoro::Task<std::tuple<Caller, QJsonArray>> reads =
        whenAll(Caller::readWithSchool(QStringLiteral("students(id),classes(id,active)"), m_client),
                subjects.execute());
    // The results are held as values of their own, so they outlast the task that delivered them.
    const auto [caller, subjectRows] = co_await std::move(reads);
    // The returned school is not used; the call is there for its check, with the same message as
    // above.
    caller.school(kNotLinked);
    // Without a school row the object is empty, and students and classes are both counted as 0.
    const QJsonObject school = caller.schoolRow().value_or(QJsonObject());
    const QJsonArray classRows = school.value(QStringLiteral("classes")).toArray();
    // The class rows come unfiltered, so the active ones are counted here: of true, true and
    // false, two count. A missing or null value counts as not active.
    const auto activeClasses =
        std::count_if(classRows.begin(), classRows.end(), [](const auto& row) {
            return row.toObject().value(QStringLiteral("active")).toBool();
        });
    const auto entry = [](const QString& key, qsizetype count) {
        return QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("count"), count}};
    };
    co_return QJsonArray{entry(QStringLiteral("students"),
                               school.value(QStringLiteral("students")).toArray().size()),
                         entry(QStringLiteral("classes"), activeClasses),
                         entry(QStringLiteral("subjects"), subjectRows.size())};
}

QCoro::Task<QJsonArray> AdminService::users() {
    const MySchool school = co_await requireSchool();
    co_return co_await school
        .select(QStringLiteral("school_users"), QStringLiteral("id,full_name,role,created_at"))
        .order(QStringLiteral("full_name"), false)
        .execute();
}

// Lists accepted, expired and open invitations alike; expires_at and accepted_at let the reader
// tell them apart.
QCoro::Task<QJsonArray> AdminService::invitations() {
    const MySchool school = co_await requireSchool();
    co_return co_await school
        .select(QStringLiteral("teacher_invitations"),
                QStringLiteral("id,email,full_name,role,expires_at,accepted_at,created_at"))
        .order(QStringLiteral("created_at"), false)
        .execute();
}

// The procedure gets no arguments, so the choice of school is left to the server. An empty list is
// a valid answer, while null is refused as not being a list.
QCoro::Task<QList<QJsonObject>> AdminService::activityHistory() {
    const QJsonValue answer = co_await m_client.rpc(QStringLiteral("velmora_school_audit"));
    if (!answer.isArray())
        throw PlainError(QStringLiteral("The activity history answer is not a list."));
    QList<QJsonObject> rows;
    for (const QJsonValue& row : answer.toArray()) {
        // One entry that is not an object refuses the whole answer, rather than showing a history
        // with a gap.
        if (!row.isObject())
            throw PlainError(QStringLiteral("The activity history answer is not a list of rows."));
        rows.append(row.toObject());
    }
    co_return rows;
}

// The change this entry describes has already been made: a failed entry is logged, not
// reported, so that a retry does not repeat the change.
QCoro::Task<void> AdminService::audit(QString action, QString entityType, QString entityId,
                                      QJsonObject details) {
    // Reading the caller is inside the try as well, so a failure there is logged too and does not
    // reach the method that made the change.
    try {
        const Caller caller = co_await Caller::read(m_client);
        // An entry needs both a school and an acting user; without either one it is skipped and
        // nothing is logged.
        if (!caller.hasSchool() || !caller.isSignedIn())
            co_return;
        const QJsonObject row =
            caller.school().stamped({{QStringLiteral("actor_user_id"), caller.userId()},
                                     {QStringLiteral("action"), action},
                                     {QStringLiteral("entity_type"), entityType},
                                     {QStringLiteral("entity_id"), entityId},
                                     {QStringLiteral("details"), details}});
        co_await m_client.from(QStringLiteral("audit_log")).insert(row).execute();
    } catch (const std::exception& error) {
        qWarning().noquote() << "[AdminService] audit entry" << action
                             << "not written:" << QString::fromUtf8(error.what());
    }
}

} // namespace velmora::app::school
