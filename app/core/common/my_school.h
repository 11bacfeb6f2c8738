#pragma once

#include "platform/backend/query_builder.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app {

// The caller's school for one service call: found afresh from the caller's own `school_users`
// row (`Caller::school()`), then used to read, stamp, update and delete rows of school tables
// inside that school only. The school filter on every write keeps a stale or forged id from
// touching another school.
//
//   const MySchool school = co_await MySchool::resolve(m_client);
//   co_return co_await
//   school.select(QStringLiteral("classes")).order(QStringLiteral("name")).execute();
class MySchool {
public:
    static inline const QString profileNotFound =
        QStringLiteral("Your school profile could not be found.");
    static inline const QString rowNotFound =
        QStringLiteral("This record no longer exists. Refresh and try again.");

    // Throws a FormatError carrying refusal when the caller is signed out (no request is sent),
    // has no `school_users` row, or the row names no school.
    static QCoro::Task<MySchool> resolve(backend::BackendClient& client,
                                         QString refusal = profileNotFound);

    // A read of table without a school filter of its own, for `readOwnSchool`: it can go out
    // before the school's id is known. Only for tables whose read rule keeps staff inside their
    // own school (`school_id = (select velmora_private.staff_school())`).
    static backend::QueryBuilder ownRows(backend::BackendClient& client, const QString& table,
                                         const QString& columns = QStringLiteral("*"));

    const QString& id() const { return m_id; }

    // A read of the school's rows of table (`school_id` equals the school), to refine and send.
    backend::QueryBuilder select(const QString& table,
                                 const QString& columns = QStringLiteral("*")) const;
    // row with `school_id` set to the school.
    QJsonObject stamped(QJsonObject row) const;
    // An update of the school's rows of table, to narrow further (and ask the changed rows back).
    backend::QueryBuilder updateRows(const QString& table, const QJsonObject& changes) const;
    // Changes the school's row of table with that id; refuses with missing (refuseUnchanged) when
    // no row changed, so a change that reached nothing is never reported as saved.
    QCoro::Task<void> update(QString table, QString rowId, QJsonObject changes,
                             QString missing = rowNotFound) const;
    // The refusal of every change by id that reached no row: a FormatError carrying refusal.
    // Another user may have deleted the row, or the row rules turned the change into one of no
    // rows because the caller may no longer make it (a school suspended meanwhile), so the
    // client's refused() is raised as for a refusal the backend answers itself.
    [[noreturn]] static void refuseUnchanged(backend::BackendClient& client,
                                             const QString& refusal);
    QCoro::Task<void> remove(QString table, QString rowId) const;

private:
    friend class Caller;
    MySchool(backend::BackendClient& client, QString id);

    backend::BackendClient* m_client;
    QString m_id;
};

} // namespace velmora::app
