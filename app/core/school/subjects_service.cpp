/*
 * Lists, adds, edits, archives and deletes the subjects of the caller's school. Each call first
 * resolves that school and then builds its request from it, so when resolving throws, no read or
 * write of subjects follows. Texts are tidied here before they are sent, and nothing is cached
 * between calls.
 */
#include "app/core/school/subjects_service.h"

#include "app/core/common/my_school.h"
#include "platform/backend/backend_client.h"

namespace velmora::app::school {

using backend::QueryBuilder;

// The client is kept as a reference and used again after suspension points, so both it and this
// service must outlive any running task.
SubjectsService::SubjectsService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonArray> SubjectsService::subjects(bool includeArchived) {
    const MySchool school = co_await MySchool::resolve(m_client);
    QueryBuilder query = school.select(QStringLiteral("subjects"));
    // Asking for archived subjects leaves the filter off, which returns active and archived rows
    // together.
    if (!includeArchived)
        query.eq(QStringLiteral("active"), true);
    co_return co_await query.order(QStringLiteral("name"), false).execute();
}

QCoro::Task<void> SubjectsService::addSubject(QString code, QString name, QString phase) {
    const MySchool school = co_await MySchool::resolve(m_client);
    // Codes are stored trimmed and in upper case, so " mth " becomes "MTH"; updateSubject does the
    // same, which keeps both ways of writing a code alike. A new subject starts active.
    const QJsonObject row = school.stamped({{QStringLiteral("name"), name.trimmed()},
                                            {QStringLiteral("code"), code.trimmed().toUpper()},
                                            {QStringLiteral("phase"), phase.trimmed()},
                                            {QStringLiteral("active"), true}});
    co_await m_client.from(QStringLiteral("subjects")).insert(row).execute();
}

QCoro::Task<void> SubjectsService::updateSubject(QString code, QString subjectId, QString name,
                                                 QString phase) {
    const MySchool school = co_await MySchool::resolve(m_client);
    // `active` is left out on purpose of the edit: only setSubjectActive changes it, so renaming
    // an archived subject does not bring it back.
    const QJsonObject changes{{QStringLiteral("name"), name.trimmed()},
                              {QStringLiteral("code"), code.trimmed().toUpper()},
                              {QStringLiteral("phase"), phase.trimmed()}};
    co_await school.update(QStringLiteral("subjects"), subjectId, changes);
}

QCoro::Task<void> SubjectsService::setSubjectActive(QString subjectId, bool active) {
    const MySchool school = co_await MySchool::resolve(m_client);
    const QJsonObject changes{{QStringLiteral("active"), active}};
    co_await school.update(QStringLiteral("subjects"), subjectId, changes);
}

// Removes the row itself, whereas setSubjectActive with false only flags it and can be undone.
QCoro::Task<void> SubjectsService::deleteSubject(QString subjectId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_await school.remove(QStringLiteral("subjects"), subjectId);
}

} // namespace velmora::app::school
