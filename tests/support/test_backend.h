#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

struct pg_conn;

namespace velmora::test {

// The throwaway local backend that ctest's fixture started, as its settings file describes it.
struct TestBackend {
    QString dataDir;
    QString url;            // gateway base URL, e.g. http://127.0.0.1:54321
    QString publishableKey; // the anon key
    QString serviceKey;     // the service-role key
    QString jwtSecret;
    QString pgSocketDir;
    int pgPort = 0;

    // Loads once; fails the calling test (and returns an empty backend) when none is running.
    static const TestBackend& get();
    bool isValid() const { return !url.isEmpty(); }

    // Runs one statement as the database superuser (row rules do not apply) with $1.. bound to
    // `params`; returns its rows as JSON objects. Fails the calling test on an SQL error.
    QJsonArray sql(const QString& statement, const QStringList& params = {}) const;
    // Runs statements that return no rows (schema changes a test makes and undoes) as the
    // superuser. Fails the calling test on an SQL error.
    void execute(const QString& statements) const;
    // A confirmed e-mail account with this password; returns its id.
    QString createUser(const QString& email, const QString& password) const;
    // An access token for the account, signed as the auth service signs them, of a new session
    // of the account (delete its auth.sessions row to end it).
    QString accessTokenFor(const QString& userId, const QString& email,
                           int lifetimeSeconds = 3600) const;
    // The link of the newest e-mail sent to the address, or an empty string.
    QString lastEmailLink(const QString& email) const;
    // An address no other test uses.
    static QString uniqueEmail(const QString& prefix = QStringLiteral("user"));
};

// A superuser session of its own whose transaction stays open until it is dropped, and is then
// rolled back: the rows it locks hold back every other session that needs them meanwhile.
class OpenTransaction {
public:
    explicit OpenTransaction(const TestBackend& backend);
    ~OpenTransaction();
    OpenTransaction(const OpenTransaction&) = delete;
    OpenTransaction& operator=(const OpenTransaction&) = delete;

    // Runs statements inside the transaction. Fails the calling test on an SQL error.
    void execute(const QString& statements);
    // Ends the transaction at once, releasing its locks.
    void rollback();
    // Ends the transaction at once, keeping its changes.
    void commit();
    // The database's process id of the session.
    int pid() const;

private:
    pg_conn* m_connection = nullptr;
};

} // namespace velmora::test
