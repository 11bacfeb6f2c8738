#pragma once

#include "platform/base/errors.h"
#include "tests/support/run_task.h"

#include <QString>
#include <memory>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::test {

// A signed-in account of the test backend with its own backend client.
struct StaffAccount {
    QString userId;
    QString email;
    QString password;
    QString token; // an access token for raw REST calls
    std::shared_ptr<backend::BackendClient> client;
};

// A school of its own for one test, made directly in the database, with its administrator.
struct TestSchool {
    QString id;
    QString code;
    StaffAccount admin;

    static TestSchool create(const QString& name = QStringLiteral("Test School"));
    // Another staff account of the school ("teacher", "class_teacher", "school_admin").
    StaffAccount addStaff(const QString& role, const QString& fullName) const;
    // An academic year, a class and a learner made directly in the database; each returns its id.
    QString addYear(const QString& name) const;
    QString addClass(const QString& name, int level) const;
    QString addStudent(const QString& fullName) const;
};

// A platform operator: a staff account with the role platform_admin and no school.
StaffAccount platformOperator(const QString& fullName);

// A backend client of the test backend signed in with the account's password.
std::shared_ptr<backend::BackendClient> signedInClient(const QString& email,
                                                       const QString& password);
// A backend client without a session.
std::shared_ptr<backend::BackendClient> signedOutClient();

// The message a task fails with (empty when it succeeds; an edge function's refusal gives its
// sentence), and for database errors their code.
template <typename T> QString failureOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const velmora::FunctionError& error) {
        const QJsonValue sentence = error.details()[QStringLiteral("error")];
        return sentence.isString() ? sentence.toString() : error.message();
    } catch (const velmora::VelmoraError& error) {
        return error.message();
    }
    return {};
}

template <typename T> QString errorCodeOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const velmora::DatabaseError& error) {
        return error.code();
    }
    return {};
}

} // namespace velmora::test
