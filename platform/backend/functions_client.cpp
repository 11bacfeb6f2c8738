#include "platform/backend/functions_client.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/http_transport.h"
#include "platform/backend/reply_errors.h"
#include "platform/base/errors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace velmora::backend {

namespace {

// Our edge functions refuse with a sentence for the user, {success:false, error} or {error}
// alone, mostly on a 2xx reply. A reply that says success:true is no refusal, whatever else it
// carries.
bool isRefusal(const QJsonValue& reply) {
    if (!reply.isObject())
        return false;
    const QJsonObject body = reply.toObject();
    const QJsonValue error = body.value(QStringLiteral("error"));
    return body.value(QStringLiteral("success")) != QJsonValue(true) && error.isString() &&
           !error.toString().trimmed().isEmpty();
}

} // namespace

QCoro::Task<QJsonValue> FunctionsClient::invoke(const QString& name, const QJsonObject& body) {
    HttpRequest request;
    request.method = "POST";
    request.url = m_client->endpointUrl("/functions/v1/" + QUrl::toPercentEncoding(name));
    request.addHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await m_client->sendWithSession(std::move(request));
    const QJsonValue decoded = decodeBody(response.body);
    if (!response.ok() || isRefusal(decoded))
        throw FunctionError(response.status, decoded, QString::fromUtf8(response.reasonPhrase));
    co_return decoded;
}

} // namespace velmora::backend
