/*
 * Gives the client tests an account to start from and a browser of their own. Client options come
 * from the shared test backend, where a sample member is made as a user, a school and a membership
 * before the client signs in. The plain GET and POST share one coroutine with its own network
 * manager, so they carry none of the client's headers or tokens, and runTask turns it into a
 * blocking call.
 */
#include "tests/backend_client/backend_session.h"

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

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

// The arguments are taken by value so that they live in the coroutine's frame across the co_await.
static QCoro::Task<PlainReply> browserSend(QUrl url, QByteArray method, QByteArray body) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // Qt would otherwise follow a redirect itself, while the caller needs the status and the
    // Location, which may be an app link that no HTTP request can open.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArray("application/x-www-form-urlencoded"));
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    co_await qCoro(reply).waitForFinished();
    PlainReply plain{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     reply->rawHeader("Location"), reply->readAll()};
    delete reply;
    co_return plain;
}

PlainReply browserGet(const QUrl& url) {
    return runTask(browserSend(url, "GET", {}));
}

PlainReply browserPostForm(const QUrl& url, const QList<QPair<QString, QString>>& fields) {
    QByteArray form;
    // The fields a=1 and b=x y become a=1&b=x%20y; encoding each part keeps an & inside a value
    // from starting a new field.
    for (const auto& [name, value] : fields)
        form += (form.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' +
                QUrl::toPercentEncoding(value);
    return runTask(browserSend(url, "POST", form));
}

QString signInSampleMember(backend::BackendClient& client, const QString& password) {
    const TestBackend& server = TestBackend::get();
    const QString email = TestBackend::uniqueEmail(QStringLiteral("member"));
    const QString userId = server.createUser(email, password);
    const QString school =
        server
            .sql(
                QStringLiteral("INSERT INTO public.sample_schools (name) VALUES ($1) RETURNING id"),
                {QStringLiteral("School of ") + email})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    // The membership row needs both ids, so it comes after the user and the school.
    server.sql(QStringLiteral("INSERT INTO public.sample_members (user_id, school_id) "
                              "VALUES ($1, $2) RETURNING user_id"),
               {userId, school});
    runTask(client.auth().signInWithPassword(email, password));
    return school;
}

} // namespace velmora::test
