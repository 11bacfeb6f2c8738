#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace velmora::backend {

class BackendClient;

// Edge functions: POST /functions/v1/<name> with a JSON body.
class FunctionsClient {
public:
    explicit FunctionsClient(BackendClient* client)
        : m_client(client) {}

    // The decoded reply (JSON, or the text when the reply is not JSON). A reply outside 2xx, and
    // a refusal with its sentence in any reply, throws FunctionError with the decoded body as
    // details.
    QCoro::Task<QJsonValue> invoke(const QString& name, const QJsonObject& body = {});

private:
    BackendClient* m_client;
};

} // namespace velmora::backend
