#include "platform/backend/functions_client.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/http_transport.h"
#include "platform/backend/reply_errors.h"
#include "platform/base/errors.h"

#include <QJsonDocument>
#include <QUrl>

namespace velmora::backend {

QCoro::Task<QJsonValue> FunctionsClient::invoke(const QString& name, const QJsonObject& body) {
    HttpRequest request;
    request.method = "POST";
    request.url = m_client->endpointUrl("/functions/v1/" + QUrl::toPercentEncoding(name));
    request.addHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await m_client->sendWithSession(std::move(request));
    const QJsonValue decoded = decodeBody(response.body);
    if (!response.ok())
        throw FunctionError(response.status, decoded, QString::fromUtf8(response.reasonPhrase));
    co_return decoded;
}

} // namespace velmora::backend
