#include "tests/backend_client/backend_session.h"

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUuid>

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

QString uniqueEmail(const QString& prefix) {
    return prefix + u'-' + QUuid::createUuid().toString(QUuid::Id128).left(12) +
           QStringLiteral("@example.org");
}

QString outboxLink(const QString& email, const QString& kind) {
    const TestBackend& server = TestBackend::get();
    QProcess psql;
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-XAtq"), QStringLiteral("-h"), server.pgSocketDir,
                QStringLiteral("-p"), QString::number(server.pgPort), QStringLiteral("-U"),
                QStringLiteral("postgres"), QStringLiteral("-d"), QStringLiteral("postgres"),
                QStringLiteral("-v"), QStringLiteral("email=") + email, QStringLiteral("-v"),
                QStringLiteral("kind=") + kind});
    psql.write("select action_link from velmora_private.email_outbox where to_email = :'email' "
               "and kind = :'kind' order by created_at desc limit 1;\n");
    psql.closeWriteChannel();
    psql.waitForFinished(10000);
    return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
}

static QCoro::Task<PlainReply> browserSend(QUrl url, QByteArray method, QByteArray body) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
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
    for (const auto& [name, value] : fields)
        form += (form.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' +
                QUrl::toPercentEncoding(value);
    return runTask(browserSend(url, "POST", form));
}

QString signUpSchoolAdmin(backend::BackendClient& client, const QString& email,
                          const QString& password) {
    runTask(client.auth().signUp(email, password, {},
                                 QStringLiteral("io.supabase.velmora://login-callback/")));
    const PlainReply confirmed =
        browserGet(QUrl(outboxLink(email, QStringLiteral("signup_confirmation"))));
    runTask(client.auth().handleIncomingLink(QUrl(QString::fromUtf8(confirmed.location))));
    const QString code = QUuid::createUuid().toString(QUuid::Id128).left(10);
    return runTask(
               client.rpc(QStringLiteral("register_school"),
                          {{QStringLiteral("school_name"), QStringLiteral("Test School ") + code},
                           {QStringLiteral("school_code"), code},
                           {QStringLiteral("region"), QStringLiteral("Greater Accra")},
                           {QStringLiteral("district"), QStringLiteral("Accra")},
                           {QStringLiteral("school_email"), QString()},
                           {QStringLiteral("phone"), QString()},
                           {QStringLiteral("admin_name"), QStringLiteral("Ama Admin")}}))
        .toString();
}

} // namespace velmora::test
