/*
 * Makes schools, people and classes by direct SQL through TestBackend, then signs accounts in
 * through a real backend client. Staff accounts of every role come from makeAccount, so they
 * differ only in role, name and school. A school row has to exist before its accounts, years,
 * classes or students, because each of them carries its id. The rows are not removed here; random
 * codes and addresses keep tests apart.
 */
#include "tests/support/school_fixture.h"

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QJsonObject>
#include <QUuid>

namespace velmora::test {

namespace {

// An empty array, which sql also returns after failing the test, becomes an empty id here instead
// of a crash.
QString firstId(const QJsonArray& rows) {
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("id")).toString();
}

StaffAccount makeAccount(const QString& schoolId, const QString& role, const QString& fullName) {
    const TestBackend& backend = TestBackend::get();
    StaffAccount account;
    account.email = TestBackend::uniqueEmail(role);
    account.password =
        QStringLiteral("pass-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    account.userId = backend.createUser(account.email, account.password);
    // An empty schoolId becomes NULL through nullif, since an empty string does not cast to uuid;
    // platformOperator relies on this. RETURNING is needed even though the result is dropped,
    // because sql selects from the statement.
    backend.sql(QStringLiteral("INSERT INTO public.school_users (id, school_id, role, full_name) "
                               "VALUES ($1::uuid, nullif($2, '')::uuid, $3, $4) RETURNING id"),
                {account.userId, schoolId, role, fullName});
    if (!schoolId.isEmpty())
        backend.sql(QStringLiteral("INSERT INTO public.staff_profiles (staff_user_id, school_id) "
                                   "VALUES ($1::uuid, $2::uuid) RETURNING staff_user_id"),
                    {account.userId, schoolId});
    // The token gets a session row of its own, apart from the sign-in of the client below.
    account.token = backend.accessTokenFor(account.userId, account.email);
    account.client = signedInClient(account.email, account.password);
    return account;
}

} // namespace

std::shared_ptr<backend::BackendClient> signedOutClient() {
    const TestBackend& backend = TestBackend::get();
    backend::ClientOptions options;
    options.baseUrl = QUrl(backend.url);
    options.publishableKey = backend.publishableKey;
    options.auth.persistSession = false;
    options.auth.autoRefreshToken = false;
    options.auth.detectSessionInLinks = false;
    return std::make_shared<backend::BackendClient>(options);
}

std::shared_ptr<backend::BackendClient> signedInClient(const QString& email,
                                                       const QString& password) {
    std::shared_ptr<backend::BackendClient> client = signedOutClient();
    // Waits for the sign-in, at most runTask's default 30 seconds, and passes on what it throws,
    // so a client is returned only once the sign-in has finished.
    runTask(client->auth().signInWithPassword(email, password));
    return client;
}

StaffAccount platformOperator(const QString& fullName) {
    return makeAccount(QString(), QStringLiteral("platform_admin"), fullName);
}

TestSchool TestSchool::create(const QString& name) {
    TestSchool school;
    // "T" and ten random hex digits, eleven characters in all, so schools sharing the default name
    // still get different codes.
    school.code =
        QStringLiteral("T") + QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
    school.id = firstId(TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.schools (name, school_code) VALUES ($1, $2) RETURNING id"),
        {name, school.code}));
    school.admin =
        makeAccount(school.id, QStringLiteral("school_admin"), QStringLiteral("Head ") + name);
    return school;
}

StaffAccount TestSchool::addStaff(const QString& role, const QString& fullName) const {
    return makeAccount(id, role, fullName);
}

QString TestSchool::addYear(const QString& name) const {
    return firstId(TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.academic_years (school_id, name) VALUES ($1::uuid, $2) "
                       "RETURNING id"),
        {id, name}));
}

QString TestSchool::addClass(const QString& name, int level) const {
    // Parameters travel as text: level 7 is sent as "7" and cast back to an integer by the
    // statement.
    return firstId(
        TestBackend::get().sql(QStringLiteral("INSERT INTO public.classes (school_id, name, level) "
                                              "VALUES ($1::uuid, $2, $3::integer) RETURNING id"),
                               {id, name, QString::number(level)}));
}

QString TestSchool::addStudent(const QString& fullName) const {
    return firstId(TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.students (school_id, full_name) VALUES ($1::uuid, $2) "
                       "RETURNING id"),
        {id, fullName}));
}

} // namespace velmora::test
