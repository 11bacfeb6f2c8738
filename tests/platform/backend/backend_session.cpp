/*
 * Prepares a signed-in member for tests against the running test backend. The account, school and
 * membership are written directly through the test server, and the client then signs in by
 * password like an ordinary one. Its session lands in the store given with the options, which take
 * only a pointer to it.
 */
#include "tests/platform/backend/backend_session.h"

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmora::test {

backend::ClientOptions testClientOptions(storage::SecureStore* store) {
    const TestBackend& server = TestBackend::get();
    backend::ClientOptions options;
    options.baseUrl = QUrl(server.url);
    options.publishableKey = server.publishableKey;
    options.secureStore = store;
    options.requestTimeout = std::chrono::seconds(20);
    return options;
}

QString signInSampleMember(backend::BackendClient& client, const QString& password) {
    const TestBackend& server = TestBackend::get();
    const QString email = TestBackend::uniqueEmail(QStringLiteral("member"));
    const QString userId = server.createUser(email, password);
    // The school name carries the unique email, so repeated calls make distinguishable schools.
    const QString school =
        server
            .sql(
                QStringLiteral("INSERT INTO public.sample_schools (name) VALUES ($1) RETURNING id"),
                {QStringLiteral("School of ") + email})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    server.sql(QStringLiteral("INSERT INTO public.sample_members (user_id, school_id) "
                              "VALUES ($1, $2) RETURNING user_id"),
               {userId, school});
    // Signing in comes last, so the session starts when the membership row already exists.
    runTask(client.auth().signInWithPassword(email, password));
    return school;
}

} // namespace velmora::test
