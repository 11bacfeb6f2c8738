/*
 * Turns a failed HTTP reply into the exception type of the service that sent it. Each thrower
 * decodes the body, picks the first usable message from a list of keys, and falls back to the raw
 * body, the reason phrase or the status number when there is none. The throwers do not check the
 * status themselves, so callers test the reply first and call them only for a failure. The body
 * decoding also serves successful replies, for instance in the storage client.
 */
#include "platform/backend/reply_errors.h"

#include "platform/backend/http_transport.h"
#include "platform/base/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmora::backend {

// Tries the body as a whole document, then as a single value wrapped in an array, and last hands
// it back as text, so it never throws on malformed input.
QJsonValue decodeBody(const QByteArray& body) {
    // A body of white space alone counts as empty too; calling toObject() or toArray() on the null
    // gives an empty container.
    if (body.trimmed().isEmpty())
        return QJsonValue::Null;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        // fromJson refuses top-level scalars; wrap them to read them.
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + body + ']', &error);
        // The size check keeps a list from passing as one value: "42" becomes [42] and gives 42,
        // while "1,2" becomes [1,2] with two elements and is returned as text.
        if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1)
            return wrapped.array().first();
        return QString::fromUtf8(body);
    }
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// With status 502, a blank body and no reason phrase this gives "HTTP 502".
static QString fallbackMessage(const HttpResponse& response) {
    const QString body = QString::fromUtf8(response.body).trimmed();
    if (!body.isEmpty())
        return body;
    return response.reasonPhrase.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status)
                                           : QString::fromUtf8(response.reasonPhrase);
}

// The order of keys is their priority. Values that are empty or not strings are passed over, so
// {"message":"","error":"x"} gives "x"; the result is empty when no key fits.
static QString firstText(const QJsonObject& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
    }
    return {};
}

void throwDatabaseError(const HttpResponse& response) {
    const QJsonValue body = decodeBody(response.body);
    if (!body.isObject())
        throw DatabaseError(fallbackMessage(response), QString::number(response.status));
    const QJsonObject error = body.toObject();
    // A code that is not a string reads as empty here, so {"code":42} in a 400 reply yields the
    // code "400".
    QString code = error.value(QLatin1String("code")).toString();
    if (code.isEmpty())
        code = QString::number(response.status);
    const QString message = firstText(error, {"message", "msg", "error"});
    throw DatabaseError(message.isEmpty() ? fallbackMessage(response) : message, code,
                        error.value(QLatin1String("details")),
                        error.value(QLatin1String("hint")).toString());
}

void throwAuthError(const HttpResponse& response) {
    const int status = response.status;
    // Decided before the body is decoded, so these three statuses are marked RetryableFetch
    // whatever the body holds.
    if (status == 502 || status == 503 || status == 504)
        throw AuthError(fallbackMessage(response), status, AuthErrorVariant::RetryableFetch);
    const QJsonValue body = decodeBody(response.body);
    if (!body.isObject())
        throw AuthError(fallbackMessage(response), status, AuthErrorVariant::Unknown);
    const QJsonObject error = body.toObject();
    const QString message = firstText(error, {"msg", "message", "error_description", "error"});
    // error_code wins over code, and code counts only as a string: {"code":400} leaves the error
    // code empty.
    QString errorCode = error.value(QLatin1String("error_code")).toString();
    if (errorCode.isEmpty() && error.value(QLatin1String("code")).isString())
        errorCode = error.value(QLatin1String("code")).toString();
    if (message.isEmpty())
        throw AuthError(fallbackMessage(response), status, AuthErrorVariant::Unknown, errorCode);
    AuthErrorVariant variant = AuthErrorVariant::Api;
    // The variant comes from the error code or from the wording. Comparing with sessionMissing()
    // keeps its sentence in one place, so both stay in step if it changes.
    if (errorCode == QLatin1String("weak_password") ||
        message.startsWith(QLatin1String("Password should be")))
        variant = AuthErrorVariant::WeakPassword;
    else if (message == AuthError::sessionMissing().message())
        variant = AuthErrorVariant::SessionMissing;
    throw AuthError(message, status, variant, errorCode);
}

void throwStorageError(const HttpResponse& response) {
    const QJsonValue body = decodeBody(response.body);
    if (!body.isObject())
        throw StorageError(fallbackMessage(response), response.status);
    const QJsonObject error = body.toObject();
    const QString message = firstText(error, {"message", "msg", "error"});
    // When the body has only "error", that text serves as both the message and the error field.
    throw StorageError(message.isEmpty() ? fallbackMessage(response) : message, response.status,
                       error.value(QLatin1String("error")).toString());
}

} // namespace velmora::backend
