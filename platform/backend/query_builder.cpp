/*
 * Collects a table request through chained calls and sends it when a terminal call is awaited. The
 * chain only changes the method, body, preferences and an ordered list of decoded parameters;
 * nothing goes out before execute(), single(), maybeSingle() or count(). These all lead to send(),
 * which builds the HTTP request, has the client send it with the session and throws on a status
 * outside 2xx. Each terminal call then reads the answer in its own way. In a write, select() has
 * to come after the call that sets the method.
 */
#include "platform/backend/query_builder.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/http_transport.h"
#include "platform/backend/query_encoding.h"
#include "platform/backend/reply_errors.h"
#include "platform/base/errors.h"

#include <QJsonDocument>
#include <QSet>
#include <QUrl>
#include <algorithm>

namespace velmora::backend {

namespace {

constexpr auto objectMediaType = "application/vnd.pgrst.object+json";

// Built here with the code PostgREST itself uses when a single object was asked for, so callers
// can test one code whether the server or this class counted the rows.
DatabaseError notExactlyOneRow(qsizetype rows) {
    return DatabaseError(QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                         QStringLiteral("PGRST116"),
                         QStringLiteral("The result contains %1 rows").arg(rows));
}

// The columns of all rows of a bulk write, in first-seen order.
QString unionOfKeys(const QJsonArray& rows) {
    // The list keeps the order and the set makes the lookup quick: rows with keys {a, b} and {b,
    // c} give "a,b,c".
    QStringList columns;
    QSet<QString> seen;
    for (const QJsonValue& row : rows) {
        for (const QString& key : row.toObject().keys()) {
            if (!seen.contains(key)) {
                seen.insert(key);
                columns.append(key);
            }
        }
    }
    return columns.join(u',');
}

} // namespace

QueryBuilder::QueryBuilder(BackendClient* client, QString table)
    : m_client(client)
    , m_table(std::move(table)) {}

QueryBuilder& QueryBuilder::select(const QString& columns) {
    setParam(QStringLiteral("select"), encoding::cleanColumns(columns));
    // The method is checked at this moment, so select() called before insert() or update() names
    // the columns but does not ask for the rows back.
    if (m_method != Method::Get)
        m_returnRows = true;
    return *this;
}

QueryBuilder& QueryBuilder::insert(const QJsonValue& values, bool defaultToNull) {
    m_method = Method::Post;
    m_body = values;
    // Rows of one bulk write may have different keys. Naming the union makes the backend consider
    // every column, and a key missing from a row becomes null, or the column default when
    // missing=default is preferred.
    if (values.isArray())
        setParam(QStringLiteral("columns"), unionOfKeys(values.toArray()));
    if (!defaultToNull)
        m_prefer.append(QStringLiteral("missing=default"));
    return *this;
}

// Which rows change is decided solely by the filters in the chain; the values only form the body.
// The same holds for deleteRows().
QueryBuilder& QueryBuilder::update(const QJsonObject& values) {
    m_method = Method::Patch;
    m_body = values;
    return *this;
}

QueryBuilder& QueryBuilder::upsert(const QJsonValue& values, const UpsertOptions& options) {
    // An upsert is an insert with a conflict preference, so insert() sets the method, body and
    // columns first. Without onConflict the parameter is left out and the primary key decides.
    insert(values, options.defaultToNull);
    m_prefer.append(options.ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                             : QStringLiteral("resolution=merge-duplicates"));
    if (!options.onConflict.isEmpty())
        setParam(QStringLiteral("on_conflict"), encoding::cleanColumns(options.onConflict));
    return *this;
}

QueryBuilder& QueryBuilder::deleteRows() {
    m_method = Method::Delete;
    return *this;
}

// Always appends, so one column can carry several filters: gte("level", 2) and lte("level", 5)
// send level=gte.2&level=lte.5, and both must hold.
QueryBuilder& QueryBuilder::addFilter(const QString& column, const QString& op,
                                      const QString& operand) {
    m_params.append({column, op + u'.' + operand});
    return *this;
}

// For keys that may occur once, such as select or limit: a later call overwrites the value in
// place. Filters must not go through here, or a second one on the same column would replace the
// first.
QueryBuilder& QueryBuilder::setParam(const QString& key, const QString& value) {
    for (auto& param : m_params) {
        if (param.first == key) {
            param.second = value;
            return *this;
        }
    }
    m_params.append({key, value});
    return *this;
}

// The method's name is also the operator sent, through #name, so renaming one of these methods
// changes the request. eq("level", 3) becomes level=eq.3.
#define VELMORA_SIMPLE_FILTER(name)                                                                \
    QueryBuilder& QueryBuilder::name(const QString& column, const QVariant& value) {               \
        return addFilter(column, QStringLiteral(#name), encoding::valueText(value));               \
    }
VELMORA_SIMPLE_FILTER(eq)
VELMORA_SIMPLE_FILTER(neq)
VELMORA_SIMPLE_FILTER(gt)
VELMORA_SIMPLE_FILTER(gte)
VELMORA_SIMPLE_FILTER(lt)
VELMORA_SIMPLE_FILTER(lte)
VELMORA_SIMPLE_FILTER(is)
#undef VELMORA_SIMPLE_FILTER

QueryBuilder& QueryBuilder::like(const QString& column, const QString& pattern) {
    // The pattern goes out as given, so user text inside it should pass through
    // escapeLikePattern() first.
    return addFilter(column, QStringLiteral("like"), pattern);
}

QueryBuilder& QueryBuilder::ilike(const QString& column, const QString& pattern) {
    return addFilter(column, QStringLiteral("ilike"), pattern);
}

QueryBuilder& QueryBuilder::in(const QString& column, const QVariantList& values) {
    return addFilter(column, QStringLiteral("in"), encoding::listText(values));
}

QueryBuilder& QueryBuilder::in(const QString& column, const QStringList& values) {
    return addFilter(column, QStringLiteral("in"), encoding::listText(values));
}

QueryBuilder& QueryBuilder::contains(const QString& column, const QJsonValue& value) {
    // The QVariant wraps the JSON value and valueText() unwraps it again, so an array or object
    // reaches the operator as compact JSON.
    return addFilter(column, QStringLiteral("cs"), encoding::valueText(QVariant(value)));
}

QueryBuilder& QueryBuilder::notFilter(const QString& column, const QString& op,
                                      const QVariant& value) {
    // A list operand still gets its parentheses: "in" with 1 and 2 gives not.in.(1,2). Other
    // values stay unquoted, as the operand stands alone in its parameter.
    return addFilter(column, QStringLiteral("not.") + op, encoding::operandText(op, value, false));
}

QueryBuilder& QueryBuilder::orFilter(const QList<FilterCondition>& conditions,
                                     const QString& referencedTable) {
    QStringList parts;
    for (const FilterCondition& condition : conditions) {
        // Conditions share one value separated by commas, so operands are encoded with inList set
        // and quoted where needed: level.eq.3 and name.eq.A,B give (level.eq.3,name.eq."A,B").
        parts.append(condition.column + u'.' + condition.op + u'.' +
                     encoding::operandText(condition.op, condition.value, true));
    }
    const QString key =
        referencedTable.isEmpty() ? QStringLiteral("or") : referencedTable + QStringLiteral(".or");
    // Appended rather than set, so a second orFilter() adds another group that must hold too.
    m_params.append({key, u'(' + parts.join(u',') + u')'});
    return *this;
}

QueryBuilder& QueryBuilder::order(const QString& column, bool ascending, bool nullsFirst,
                                  const QString& referencedTable) {
    const QString key = referencedTable.isEmpty() ? QStringLiteral("order")
                                                  : referencedTable + QStringLiteral(".order");
    const QString term =
        column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
        (nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast"));
    // Repeated calls extend one parameter, since the sort order is the order of its terms: level
    // descending, then name, gives level.desc.nullslast,name.asc.nullslast. An embedded table has
    // a key of its own.
    for (auto& param : m_params) {
        if (param.first == key) {
            param.second += u',' + term;
            return *this;
        }
    }
    m_params.append({key, term});
    return *this;
}

QueryBuilder& QueryBuilder::limit(int count) {
    return setParam(QStringLiteral("limit"), QString::number(count));
}

QueryBuilder& QueryBuilder::range(int from, int to) {
    setParam(QStringLiteral("offset"), QString::number(from));
    // Both ends are inclusive, hence the added one: range(10, 19) is offset 10 and limit 10. It
    // shares the limit key with limit(), so the later call wins.
    return setParam(QStringLiteral("limit"), QString::number(to - from + 1));
}

QByteArray QueryBuilder::encodedQuery() const {
    return encoding::queryString(m_params);
}

QString QueryBuilder::escapeLikePattern(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        // The backslash is escaped as well, or one typed by the user would change the meaning of
        // the character after it. "50%" becomes "50\%".
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped.append(u'\\');
        escaped.append(c);
    }
    return escaped;
}

QCoro::Task<HttpResponse> QueryBuilder::send(bool objectAccept, bool head) const {
    // Everything is read from the builder before the first suspension, so a temporary builder
    // may go away while the request runs.
    HttpRequest request;
    request.url =
        m_client->endpointUrl("/rest/v1/" + QUrl::toPercentEncoding(m_table), encodedQuery());
    // A copy, because the additions below belong to this one request and the builder may be sent
    // again.
    QStringList prefer = m_prefer;
    switch (m_method) {
    case Method::Get:
        request.method = head ? "HEAD" : "GET";
        break;
    case Method::Post:
        request.method = "POST";
        break;
    case Method::Patch:
        request.method = "PATCH";
        break;
    case Method::Delete:
        request.method = "DELETE";
        break;
    }
    // Reads have no return preference. A write asks for its rows only when select() followed it;
    // otherwise the answer carries none.
    if (m_method != Method::Get)
        prefer.prepend(m_returnRows ? QStringLiteral("return=representation")
                                    : QStringLiteral("return=minimal"));
    // Makes the server put the total into Content-Range, where count() reads it.
    if (head)
        prefer.append(QStringLiteral("count=exact"));
    if (!prefer.isEmpty())
        request.addHeader("Prefer", prefer.join(u',').toUtf8());
    request.addHeader("Accept", objectAccept ? objectMediaType : "application/json");
    if (m_method == Method::Post || m_method == Method::Patch) {
        request.addHeader("Content-Type", "application/json");
        request.body = m_body.isArray()
                           ? QJsonDocument(m_body.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(m_body.toObject()).toJson(QJsonDocument::Compact);
    }
    BackendClient* client = m_client;
    HttpResponse response = co_await client->sendWithSession(std::move(request));
    if (!response.ok())
        throwDatabaseError(response);
    co_return response;
}

QCoro::Task<QJsonArray> QueryBuilder::execute() {
    const HttpResponse response = co_await send(false, false);
    const QJsonValue rows = decodeBody(response.body);
    // A write without select() has no rows to decode, which is an empty list here and not an
    // error.
    if (rows.isNull())
        co_return QJsonArray();
    if (!rows.isArray())
        throw PlainError(QStringLiteral("The backend answered a table read with something other "
                                        "than a list of rows."));
    co_return rows.toArray();
}

QCoro::Task<QJsonObject> QueryBuilder::single() {
    const HttpResponse response = co_await send(true, false);
    const QJsonValue row = decodeBody(response.body);
    // With the object media type the server refuses zero or several rows, and send() throws. This
    // catches a successful answer that still holds no single object.
    if (!row.isObject())
        throw notExactlyOneRow(row.isArray() ? row.toArray().size() : 0);
    co_return row.toObject();
}

QCoro::Task<std::optional<QJsonObject>> QueryBuilder::maybeSingle() {
    // The limit goes on a copy, which leaves this builder as it was and stays alive in the
    // coroutine while execute() runs.
    QueryBuilder bounded = *this;
    const bool hasLimit = std::any_of(m_params.cbegin(), m_params.cend(), [](const auto& param) {
        return param.first == QLatin1String("limit");
    });
    // Two rows are enough to show that there is more than one. A limit set by the caller is kept,
    // and writes are not limited.
    if (m_method == Method::Get && !hasLimit)
        bounded.limit(2);
    const QJsonArray rows = co_await bounded.execute();
    if (rows.size() > 1)
        throw notExactlyOneRow(rows.size());
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first().toObject();
}

QCoro::Task<qint64> QueryBuilder::count() {
    const HttpResponse response = co_await send(false, true);
    const QByteArray range = response.header("content-range");
    const qsizetype slash = range.lastIndexOf('/');
    bool ok = false;
    const qint64 total = slash < 0 ? 0 : range.mid(slash + 1).toLongLong(&ok);
    if (!ok)
        throw PlainError(QStringLiteral("The backend did not report the row count."));
    co_return total;
}

} // namespace velmora::backend
