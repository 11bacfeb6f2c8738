#pragma once

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

namespace velmora::http {
struct HttpResponse;
} // namespace velmora::http

namespace velmora::backend {

using http::HttpResponse;

class BackendClient;

// One condition of orFilter(): column, operator ("eq", "is", "in", "ilike", ...) and value.
// For "in" the value is a list (QVariantList or QStringList).
struct FilterCondition {
    QString column;
    QString op;
    QVariant value;
};

struct UpsertOptions {
    QString onConflict;            // comma-separated columns of a unique key; empty = primary key
    bool ignoreDuplicates = false; // keep existing rows instead of merging
    bool defaultToNull = true;     // false: keys missing from a row take the column default
};

// A REST request on one table, built by chaining and sent by one of the terminal calls
// (execute, single, maybeSingle, count). Values may be QString, numbers, bool, QDate, QDateTime,
// QUuid, QJsonValue or null; every value is encoded by the builder, never by the caller.
//
//   const QJsonArray rows = co_await client.from("classes")
//                               .select("id, name, level")
//                               .eq("school_id", schoolId)
//                               .order("level", false)
//                               .execute();
//
// The request is taken from the builder before the call first suspends, so a temporary builder
// may be awaited in the same expression.
class QueryBuilder {
public:
    QueryBuilder(BackendClient* client, QString table);

    // Reading; after insert/update/upsert/delete, the columns of the rows to return.
    QueryBuilder& select(const QString& columns = QStringLiteral("*"));

    QueryBuilder& insert(const QJsonValue& values, bool defaultToNull = true); // object or array
    QueryBuilder& update(const QJsonObject& values);
    QueryBuilder& upsert(const QJsonValue& values, const UpsertOptions& options = {});
    QueryBuilder& deleteRows();

    QueryBuilder& eq(const QString& column, const QVariant& value);
    QueryBuilder& neq(const QString& column, const QVariant& value);
    QueryBuilder& gt(const QString& column, const QVariant& value);
    QueryBuilder& gte(const QString& column, const QVariant& value);
    QueryBuilder& lt(const QString& column, const QVariant& value);
    QueryBuilder& lte(const QString& column, const QVariant& value);
    QueryBuilder& like(const QString& column, const QString& pattern);  // `*` is the wildcard
    QueryBuilder& ilike(const QString& column, const QString& pattern); // `*` is the wildcard
    QueryBuilder& is(const QString& column, const QVariant& value);     // null, true or false
    QueryBuilder& in(const QString& column, const QVariantList& values);
    QueryBuilder& in(const QString& column, const QStringList& values);
    QueryBuilder& contains(const QString& column, const QJsonValue& value);
    QueryBuilder& notFilter(const QString& column, const QString& op, const QVariant& value);
    // Rows matching any of the conditions; with referencedTable, filters that embed.
    QueryBuilder& orFilter(const QList<FilterCondition>& conditions,
                           const QString& referencedTable = {});

    // May be called several times: the first call sorts first.
    QueryBuilder& order(const QString& column, bool ascending = true, bool nullsFirst = false,
                        const QString& referencedTable = {});
    QueryBuilder& limit(int count);
    QueryBuilder& range(int from, int to); // inclusive row positions

    QCoro::Task<QJsonArray> execute(); // the rows (empty for writes without select)
    QCoro::Task<QJsonObject> single(); // exactly one row, else DatabaseError PGRST116
    QCoro::Task<std::optional<QJsonObject>> maybeSingle(); // none, one, or PGRST116
    QCoro::Task<qint64> count();                           // exact count, no rows sent

    // The query string as it is sent (for tests and diagnostics).
    QByteArray encodedQuery() const;
    const QString& table() const { return m_table; }
    // `%`, `_` and `\` of user text escaped for use inside a like/ilike pattern.
    static QString escapeLikePattern(const QString& text);

private:
    enum class Method { Get, Post, Patch, Delete };

    QueryBuilder& addFilter(const QString& column, const QString& op, const QString& encoded);
    QueryBuilder& setParam(const QString& key, const QString& value);
    QCoro::Task<HttpResponse> send(bool objectAccept, bool head) const;

    BackendClient* m_client;
    QString m_table;
    Method m_method = Method::Get;
    QList<QPair<QString, QString>> m_params; // decoded key and value, encoded when sent
    QStringList m_prefer;
    QJsonValue m_body;
    bool m_returnRows = false;
};

} // namespace velmora::backend
