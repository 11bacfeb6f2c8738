/*
 * Reads the backend's settings once, then works on its database directly through libpq and signs
 * access tokens locally with the shared secret. The sql and execute methods use one lazily opened
 * superuser connection, while each OpenTransaction opens its own, so its locks can hold those two
 * back. Errors are reported with ADD_FAILURE, which marks the test failed but does not stop it:
 * callers carry on with empty results.
 */
#include "tests/support/test_backend.h"

#include "platform/base/settings_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QUuid>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora::test {

const TestBackend& TestBackend::get() {
    // The lambda runs once per process. The validity check stays outside it, so every test that
    // calls get without a backend fails, not just the first.
    static const TestBackend backend = [] {
        TestBackend loaded;
        loaded.dataDir = qEnvironmentVariable("VELMORA_TEST_BACKEND_DIR");
        const std::map<std::string, std::string> values = readSettingsFile(
            QDir(loaded.dataDir).filePath(QStringLiteral("settings")).toStdString());
        // A missing key gives an empty string, which toInt below turns into port 0.
        const auto value = [&values](const char* key) {
            const auto found = values.find(key);
            return found == values.end() ? QString() : QString::fromStdString(found->second);
        };
        loaded.url = value("VELMORA_BACKEND_URL");
        loaded.publishableKey = value("VELMORA_PUBLISHABLE_KEY");
        loaded.serviceKey = value("VELMORA_SERVICE_KEY");
        loaded.jwtSecret = value("VELMORA_JWT_SECRET");
        loaded.pgSocketDir = value("VELMORA_PG_SOCKET_DIR");
        loaded.pgPort = value("VELMORA_PG_PORT").toInt();
        return loaded;
    }();
    if (!backend.isValid())
        ADD_FAILURE() << "No local backend is running for the tests (VELMORA_TEST_BACKEND_DIR="
                      << backend.dataDir.toStdString() << ")";
    return backend;
}

static PGconn* connectAsSuperuser(const TestBackend& backend) {
    const QByteArray conninfo = QStringLiteral("host='%1' port=%2 dbname=postgres user=postgres")
                                    .arg(backend.pgSocketDir)
                                    .arg(backend.pgPort)
                                    .toUtf8();
    // Even a failed attempt gives a connection object that carries the error text, so callers
    // check PQstatus, and it still has to be closed with PQfinish.
    return PQconnectdb(conninfo.constData());
}

// One connection per test process, opened on first use.
static PGconn* superuserConnection(const TestBackend& backend) {
    static std::unique_ptr<PGconn, decltype(&PQfinish)> connection(nullptr, PQfinish);
    if (connection && PQstatus(connection.get()) == CONNECTION_OK)
        return connection.get();
    // Reached on first use and again after the connection is found broken; reset closes the old
    // one. The static pointer keeps ownership, so callers must not close what they get.
    connection.reset(connectAsSuperuser(backend));
    return connection.get();
}

static void runStatements(PGconn* connection, const QString& statements) {
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexec(connection, statements.toUtf8().constData()), PQclear);
    // PQexec takes several statements separated by semicolons and gives the result of the last one
    // run. Both statuses count as success because that one may or may not return rows.
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK &&
        PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        ADD_FAILURE() << "SQL failed: " << PQerrorMessage(connection) << " in "
                      << statements.toStdString();
}

QJsonArray TestBackend::sql(const QString& statement, const QStringList& params) const {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    PGconn* connection = superuserConnection(*this);
    if (PQstatus(connection) != CONNECTION_OK) {
        ADD_FAILURE() << "cannot reach the test database: " << PQerrorMessage(connection);
        return {};
    }
    // The pointers borrow the bytes held in values, so values has to live until PQexecParams
    // returns. An empty string is bound as empty text, not as NULL.
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    for (const QString& param : params)
        values.push_back(param.toUtf8());
    for (const QByteArray& value : values)
        pointers.push_back(value.constData());
    // The statement becomes a WITH query, so it needs a form that fits there: no closing
    // semicolon, and RETURNING on an INSERT. Two rows with ids a and b come back as
    // [{"id":"a"},{"id":"b"}]. The aggregate gives exactly one row, and coalesce makes it [] when
    // there is nothing to collect, so reading row 0, column 0 below is valid.
    const QByteArray wrapped =
        ("WITH t AS (" + statement + ") SELECT coalesce(json_agg(t), '[]')::text FROM t").toUtf8();
    // No parameter types are given, so the server infers them from the statement; that is why
    // callers write casts such as $1::uuid.
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(connection, wrapped.constData(), static_cast<int>(pointers.size()), nullptr,
                     pointers.data(), nullptr, nullptr, 0),
        PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        ADD_FAILURE() << "SQL failed: " << PQerrorMessage(connection) << " in "
                      << statement.toStdString();
        return {};
    }
    return QJsonDocument::fromJson(PQgetvalue(result.get(), 0, 0)).array();
}

void TestBackend::execute(const QString& statements) const {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    runStatements(superuserConnection(*this), statements);
}

OpenTransaction::OpenTransaction(const TestBackend& backend)
    : m_connection(connectAsSuperuser(backend)) {
    if (PQstatus(m_connection) != CONNECTION_OK)
        ADD_FAILURE() << "cannot reach the test database: " << PQerrorMessage(m_connection);
    else
        runStatements(m_connection, QStringLiteral("BEGIN"));
}

OpenTransaction::~OpenTransaction() {
    // Closing the session makes the server roll back a transaction that is still open; after
    // commit or rollback there is nothing left to undo.
    PQfinish(m_connection);
}

void OpenTransaction::execute(const QString& statements) {
    runStatements(m_connection, statements);
}

void OpenTransaction::rollback() {
    runStatements(m_connection, QStringLiteral("ROLLBACK"));
}

// No new BEGIN follows, here or in rollback, so later calls of execute take effect on their own at
// once.
void OpenTransaction::commit() {
    runStatements(m_connection, QStringLiteral("COMMIT"));
}

int OpenTransaction::pid() const {
    return PQbackendPID(m_connection);
}

// Stores the address in lower case, which lastEmailLink matches by lowering its argument too. The
// bcrypt cost of 4 is the lowest allowed and keeps making accounts quick.
QString TestBackend::createUser(const QString& email, const QString& password) const {
    const QJsonArray rows =
        sql(QStringLiteral(
                "INSERT INTO auth.users (email, encrypted_password, email_confirmed_at) "
                "VALUES (lower($1), extensions.crypt($2, extensions.gen_salt('bf', 4)), now()) "
                "RETURNING id"),
            {email, password});
    const QString id =
        rows.isEmpty() ? QString() : rows.first().toObject().value(QStringLiteral("id")).toString();
    sql(QStringLiteral("INSERT INTO auth.identities (user_id, provider, provider_id) "
                       "VALUES ($1::uuid, 'email', $1) RETURNING id"),
        {id});
    return id;
}

// JWT parts use the URL alphabet of base64 without the trailing equals signs.
static QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Compares the id as text, so a malformed userId finds no account instead of failing on a cast.
// With the default lifetime, a token made at second 1000 expires at 4600.
QString TestBackend::accessTokenFor(const QString& userId, const QString& email,
                                    int lifetimeSeconds) const {
    // A session of the account, as the auth service starts one with every token it signs: the
    // gateway refuses a token whose session has ended, or never was (an account that does not
    // exist has none).
    const QJsonArray sessions =
        sql(QStringLiteral("INSERT INTO auth.sessions (user_id) SELECT id FROM auth.users "
                           "WHERE id::text = $1 RETURNING id"),
            {userId});
    const QString sessionId =
        sessions.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                           : sessions.first().toObject().value(QStringLiteral("id")).toString();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject claims{{QStringLiteral("aud"), QStringLiteral("authenticated")},
                             {QStringLiteral("exp"), now + lifetimeSeconds},
                             {QStringLiteral("iat"), now},
                             {QStringLiteral("sub"), userId},
                             {QStringLiteral("email"), email},
                             {QStringLiteral("role"), QStringLiteral("authenticated")},
                             {QStringLiteral("session_id"), sessionId}};
    // The signature covers these exact bytes, header and claims joined by a dot, so the same input
    // is both hashed and placed in the token.
    const QByteArray input = base64Url(R"({"alg":"HS256","typ":"JWT"})") + '.' +
                             base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signature =
        QMessageAuthenticationCode::hash(input, jwtSecret.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(input + '.' + base64Url(signature));
}

QString TestBackend::lastEmailLink(const QString& email) const {
    const QJsonArray rows =
        sql(QStringLiteral(
                "SELECT action_link FROM velmora_private.email_outbox WHERE to_email = lower($1) "
                "ORDER BY created_at DESC LIMIT 1"),
            {email});
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("action_link")).toString();
}

// The default prefix gives "user-", 16 random hex digits and the domain.
QString TestBackend::uniqueEmail(const QString& prefix) {
    return prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(16) +
           QStringLiteral("@example.com");
}

} // namespace velmora::test
