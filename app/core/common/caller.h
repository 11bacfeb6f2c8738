#pragma once

#include "app/core/common/my_school.h"
#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app {

// Who is calling: the signed-in user and their `school_users` row (school, role, name), read
// afresh for each service call. A signed-out caller, or one without a row, is nobody: no school,
// no role, not an administrator.
//
//   const Caller me = co_await Caller::read(m_client);
//   if (!me.isAdmin())
//       throw FormatError(QStringLiteral("Only a school administrator can approve results."));
//   const MySchool school = me.school();
class Caller {
public:
    // No request is sent when nobody is signed in.
    static QCoro::Task<Caller> read(backend::BackendClient& client = sharedClient());
    // The same, with the columns of the caller's `schools` row read in the same request.
    static QCoro::Task<Caller> readWithSchool(QString schoolColumns,
                                              backend::BackendClient& client = sharedClient());

    const QString& userId() const { return m_userId; }
    const QString& schoolId() const { return m_schoolId; }
    const QString& role() const { return m_role; }
    const QString& fullName() const { return m_fullName; }

    bool isSignedIn() const { return !m_userId.isEmpty(); }
    // Whether the caller has a `school_users` row (a platform administrator's names no school).
    bool hasProfile() const { return m_hasProfile; }
    bool hasSchool() const { return !m_schoolId.isEmpty(); }
    // A school administrator or a platform administrator.
    bool isAdmin() const;
    // The caller's `schools` row as readWithSchool read it; none otherwise or without a school.
    const std::optional<QJsonObject>& schoolRow() const { return m_schoolRow; }

    // The caller's school; throws a FormatError carrying refusal when the caller has none.
    MySchool school(const QString& refusal = MySchool::profileNotFound) const;

private:
    explicit Caller(backend::BackendClient& client);
    // Takes the school, role and name from the caller's row.
    void take(const std::optional<QJsonObject>& row);

    backend::BackendClient* m_client;
    QString m_userId;
    QString m_schoolId;
    QString m_role;
    QString m_fullName;
    bool m_hasProfile = false;
    std::optional<QJsonObject> m_schoolRow;
};

// Whether the caller is an administrator, for a page that needs nothing else of the caller.
QCoro::Task<bool> callerIsAdmin(backend::BackendClient& client = sharedClient());

// The rows of a read that the row rules keep inside the caller's school (`MySchool::ownRows`),
// sent side by side with the caller's row instead of after it: on a slow network a service call
// then costs one round trip, not two. The same rows a read through `MySchool` gives: a caller
// without a school gets no rows, or a FormatError carrying refusal when one is given (as
// `MySchool::resolve` refuses); nothing is sent when nobody is signed in.
//
//   backend::QueryBuilder read = MySchool::ownRows(m_client, QStringLiteral("classes"));
//   read.order(QStringLiteral("name"));
//   co_return co_await readOwnSchool(m_client, std::move(read));
QCoro::Task<QJsonArray> readOwnSchool(backend::BackendClient& client, backend::QueryBuilder read,
                                      QString refusal = {});
// The same for a read of at most one row.
QCoro::Task<std::optional<QJsonObject>>
readOwnSchoolRow(backend::BackendClient& client, backend::QueryBuilder read, QString refusal = {});
// The same read for a caller already read, with no request for the caller's row: a page that
// read its caller hands it to the cards it places, so that one opening reads the caller once.
QCoro::Task<QJsonArray> readOwnSchool(Caller caller, backend::QueryBuilder read,
                                      QString refusal = {});
// The caller together with such a read, for a service that also needs to know who asked.
QCoro::Task<std::pair<Caller, QJsonArray>>
readOwnSchoolAs(backend::BackendClient& client, backend::QueryBuilder read, QString refusal = {});

} // namespace velmora::app
