/*
 * Reads and writes the school's timetable through the backend client, as coroutines that finish
 * when the request does. A read first resolves the Caller, answers an empty result when there is
 * no school, and otherwise builds its query from the caller's school. Creating, changing and
 * removing periods resolve a MySchool instead, while the reminder settings are saved through a
 * backend function. Nothing is cached: the service keeps only a reference to the client, which
 * must outlive it and its running tasks.
 */
#include "app/core/timetable/timetable_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/service_support.h"
#include "app/core/routing/staff_roles.h"
#include "platform/backend/backend_client.h"

namespace velmora::app::timetable {

using backend::QueryBuilder;

namespace {

// The names with brackets ask for related rows, which arrive as objects inside each entry.
// embeddedName() looks them up under the keys classes, subjects and school_users, so a row left
// out here would show as its fallback text.
const QString kEntryColumns = QStringLiteral(
    "id,academic_year_id,term_id,class_id,subject_id,teacher_user_id,weekday,start_time,"
    "end_time,room,status,classes(name,level),subjects(name,code),school_users(full_name),"
    "terms(name)");

// Both create() and update() send this full set of columns, so an update overwrites each of them.
// A period without a term sends an explicit null, which lets an edit move a period from one term
// back to the whole year; leaving the key out would keep the old term.
QJsonObject rowOf(const PeriodValues& period) {
    return {{QStringLiteral("academic_year_id"), period.academicYearId},
            {QStringLiteral("term_id"), period.termId ? QJsonValue(*period.termId) : QJsonValue()},
            {QStringLiteral("class_id"), period.classId},
            {QStringLiteral("subject_id"), period.subjectId},
            {QStringLiteral("teacher_user_id"), period.teacherId},
            {QStringLiteral("weekday"), period.weekday},
            {QStringLiteral("start_time"), period.startTime},
            {QStringLiteral("end_time"), period.endTime},
            {QStringLiteral("room"), cleanText(period.room)},
            {QStringLiteral("status"), period.status}};
}

} // namespace

TimetableService::TimetableService(backend::BackendClient& client)
    : m_client(client) {}

// The arguments are taken by value because the coroutine suspends while the caller is read, and
// references to a temporary could be dangling when it resumes.
QCoro::Task<QJsonArray> TimetableService::entries(QString academicYearId,
                                                  std::optional<QString> termId) {
    co_return co_await entries(co_await Caller::read(m_client), std::move(academicYearId),
                               std::move(termId));
}

QCoro::Task<QJsonArray> TimetableService::entries(Caller me, QString academicYearId,
                                                  std::optional<QString> termId) {
    if (!me.hasSchool())
        co_return QJsonArray();
    QueryBuilder query = me.school().select(QStringLiteral("timetable_entries"), kEntryColumns);
    query.eq(QStringLiteral("academic_year_id"), academicYearId);
    // A null never equals anything in SQL, so periods of the whole year need their own "is null"
    // branch beside the term's. For term "t1" the result holds rows with term_id "t1" and rows
    // with none. Without a term no filter is set, and the periods of all the year's terms come
    // back.
    if (termId)
        query.orFilter({{QStringLiteral("term_id"), QStringLiteral("eq"), *termId},
                        {QStringLiteral("term_id"), QStringLiteral("is"), QVariant()}});
    // The restriction is part of the query, so a teacher's drafts and other teachers' periods are
    // not fetched at all. Other roles also get unpublished periods.
    if (staff_roles::isTeacher(me.role()))
        query.eq(QStringLiteral("teacher_user_id"), me.userId())
            .eq(QStringLiteral("status"), QStringLiteral("published"));
    // The false asks for descending order. Code that needs the earliest lesson first has to sort
    // again, as today_lessons::select() does.
    co_return co_await query.order(QStringLiteral("weekday"), false)
        .order(QStringLiteral("start_time"), false)
        .execute();
}

QCoro::Task<QJsonArray> TimetableService::teachers() {
    const Caller me = co_await Caller::read(m_client);
    if (!me.hasSchool())
        co_return QJsonArray();
    // Both teaching roles are included. The id of these rows is what a period stores as
    // teacher_user_id.
    co_return co_await me.school()
        .select(QStringLiteral("school_users"), QStringLiteral("id,full_name,role"))
        .in(QStringLiteral("role"),
            QStringList{QStringLiteral("teacher"), QStringLiteral("class_teacher")})
        .order(QStringLiteral("full_name"), false)
        .execute();
}

QCoro::Task<QJsonArray> TimetableService::subjects() {
    const Caller me = co_await Caller::read(m_client);
    if (!me.hasSchool())
        co_return QJsonArray();
    // Inactive subjects are left out here, which is why periodLists() adds back one that an
    // existing period still holds.
    co_return co_await me.school()
        .select(QStringLiteral("subjects"), QStringLiteral("id,name,code,active"))
        .eq(QStringLiteral("active"), true)
        .order(QStringLiteral("name"), false)
        .execute();
}

QCoro::Task<QJsonArray> TimetableService::classes() {
    const Caller me = co_await Caller::read(m_client);
    if (!me.hasSchool())
        co_return QJsonArray();
    // Sorted by level and, within a level, by name, both descending; inactive classes are left
    // out.
    co_return co_await me.school()
        .select(QStringLiteral("classes"), QStringLiteral("id,name,level,active"))
        .eq(QStringLiteral("active"), true)
        .order(QStringLiteral("level"), false)
        .order(QStringLiteral("name"), false)
        .execute();
}

QCoro::Task<QJsonArray> TimetableService::academicYears() {
    const Caller me = co_await Caller::read(m_client);
    if (!me.hasSchool())
        co_return QJsonArray();
    // The terms come nested in each year with their dates, so pickTerm() and
    // today_lessons::activeTermIds() can work from this one read.
    co_return co_await me.school()
        .select(QStringLiteral("academic_years"),
                QStringLiteral("id,name,is_current,terms(id,name,start_date,end_date)"))
        .order(QStringLiteral("name"), false)
        .execute();
}

QCoro::Task<void> TimetableService::create(PeriodValues period) {
    // The insert goes straight to the client's table, so the row passes through stamped() first;
    // update() and remove() go through the school object instead.
    const MySchool school = co_await MySchool::resolve(m_client);
    co_await m_client.from(QStringLiteral("timetable_entries"))
        .insert(school.stamped(rowOf(period)))
        .execute();
}

// A period that is no longer there (or not the school's) is left as it is without an error.
QCoro::Task<void> TimetableService::update(QString periodId, PeriodValues period) {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_await school.updateRows(QStringLiteral("timetable_entries"), rowOf(period))
        .eq(QStringLiteral("id"), periodId)
        .execute();
}

QCoro::Task<void> TimetableService::remove(QString periodId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_await school.remove(QStringLiteral("timetable_entries"), periodId);
}

QCoro::Task<ReminderSettings> TimetableService::reminderSettings() {
    const Caller me = co_await Caller::read(m_client);
    if (!me.hasSchool())
        co_return ReminderSettings();
    // No row is an ordinary outcome here: reminderSettingsOf() turns it into the defaults.
    const std::optional<QJsonObject> row =
        co_await me.school()
            .select(QStringLiteral("lesson_reminder_settings"),
                    QStringLiteral("enabled,minutes_before,timezone"))
            .maybeSingle();
    co_return reminderSettingsOf(row);
}

QCoro::Task<void> TimetableService::saveReminderSettings(bool enabled, int minutes,
                                                         QString timezone) {
    // The backend function takes its arguments by name, so these keys must stay equal to its
    // parameter names.
    const QJsonObject args{{QStringLiteral("p_enabled"), enabled},
                           {QStringLiteral("p_minutes"), minutes},
                           {QStringLiteral("p_timezone"), timezone}};
    co_await m_client.rpc(QStringLiteral("velmora_save_lesson_reminder_settings"), args);
}

} // namespace velmora::app::timetable
