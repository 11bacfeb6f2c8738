/*
 * Builds the queries through which a service reaches its own school's rows. The school's id comes
 * from Caller through resolve; select, updateRows and remove filter by it and stamped writes it
 * into a row, while ownRows adds no filter. Only update and remove send their query themselves;
 * the other builders return it for the caller to refine and execute.
 */
#include "app/core/common/my_school.h"

#include "app/core/common/caller.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QJsonArray>

namespace velmora::app {

// Only a pointer to the client is kept, so the client must outlive this object and its running
// tasks.
MySchool::MySchool(backend::BackendClient& client, QString id)
    : m_client(&client)
    , m_id(std::move(id)) {}

QCoro::Task<MySchool> MySchool::resolve(backend::BackendClient& client, QString refusal) {
    const Caller caller = co_await Caller::read(client);
    co_return caller.school(refusal);
}

backend::QueryBuilder MySchool::ownRows(backend::BackendClient& client, const QString& table,
                                        const QString& columns) {
    backend::QueryBuilder query = client.from(table);
    query.select(columns);
    return query;
}

backend::QueryBuilder MySchool::select(const QString& table, const QString& columns) const {
    backend::QueryBuilder query = m_client->from(table);
    query.select(columns).eq(QStringLiteral("school_id"), m_id);
    return query;
}

// Any school_id already in the row is overwritten.
QJsonObject MySchool::stamped(QJsonObject row) const {
    row.insert(QStringLiteral("school_id"), m_id);
    return row;
}

backend::QueryBuilder MySchool::updateRows(const QString& table, const QJsonObject& changes) const {
    backend::QueryBuilder query = m_client->from(table);
    query.update(changes).eq(QStringLiteral("school_id"), m_id);
    return query;
}

QCoro::Task<void> MySchool::update(QString table, QString rowId, QJsonObject changes,
                                   QString missing) const {
    // Asking for the id back is what makes a change of no rows visible: the reply is then an empty
    // array.
    const QJsonArray changed = co_await updateRows(table, changes)
                                   .eq(QStringLiteral("id"), rowId)
                                   .select(QStringLiteral("id"))
                                   .execute();
    if (changed.isEmpty())
        refuseUnchanged(*m_client, missing);
}

void MySchool::refuseUnchanged(backend::BackendClient& client, const QString& refusal) {
    // Raised before the throw, since nothing after it would run.
    emit client.refused();
    throw FormatError(refusal);
}

QCoro::Task<void> MySchool::remove(QString table, QString rowId) const {
    co_await m_client->from(table)
        .deleteRows()
        .eq(QStringLiteral("id"), rowId)
        .eq(QStringLiteral("school_id"), m_id)
        .execute();
}

} // namespace velmora::app
