/*
 * Gives each failure type its technical text. The base class holds the message, the subclasses add
 * their fields and format them in textForm(), and what() goes through that virtual call, so a
 * handler that knows only std::exception still gets the full text. JSON details are flattened to a
 * single string on the way.
 */
#include "platform/base/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmora {

// Strings come out without quotation marks, while arrays and objects become compact JSON. A
// missing value and an explicit null both read "null".
static QString jsonText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Whole numbers of ordinary size show no decimals: 404 reads "404".
        return QString::number(value.toDouble());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

VelmoraError::VelmoraError(QString message)
    : m_message(std::move(message)) {}

const char* VelmoraError::what() const noexcept {
    // The bytes are kept in a mutable member because the returned pointer needs storage that
    // outlives this call. It stays valid until what() is called again or the exception is
    // destroyed.
    m_what = textForm().toUtf8();
    return m_what.constData();
}

DatabaseError::DatabaseError(QString message, QString code, QJsonValue details, QString hint)
    : VelmoraError(std::move(message))
    , m_code(std::move(code))
    , m_details(std::move(details))
    , m_hint(std::move(hint)) {}

QString DatabaseError::detailsText() const {
    return jsonText(m_details);
}

QString DatabaseError::textForm() const {
    // Passing the texts to one arg() call fills the places in a single pass, so a "%2" inside the
    // message is not taken for a placeholder. Chained arg() calls would replace it.
    return QStringLiteral("PostgrestException(message: %1, code: %2, details: %3, hint: %4)")
        .arg(message(), m_code, detailsText(), m_hint.isEmpty() ? QStringLiteral("null") : m_hint);
}

AuthError::AuthError(QString message, int status, AuthErrorVariant variant, QString code)
    : VelmoraError(std::move(message))
    , m_status(status)
    , m_variant(variant)
    , m_code(std::move(code)) {}

// throwAuthError compares server messages with this sentence to recognise the same condition, so
// changing the wording also changes which replies match there.
AuthError AuthError::sessionMissing() {
    return AuthError(QStringLiteral("Auth session missing!"), 400,
                     AuthErrorVariant::SessionMissing);
}

QString AuthError::textForm() const {
    return QStringLiteral("AuthException(message: %1, statusCode: %2, code: %3)")
        .arg(message(), QString::number(m_status),
             m_code.isEmpty() ? QStringLiteral("null") : m_code);
}

// The base class is initialised before the members, so jsonText reads details before it is moved
// into m_details. The message is therefore the details as text: {"a":1} gives the message {"a":1}.
FunctionError::FunctionError(int status, QJsonValue details, QString reasonPhrase)
    : VelmoraError(jsonText(details))
    , m_status(status)
    , m_details(std::move(details))
    , m_reasonPhrase(std::move(reasonPhrase)) {}

QString FunctionError::textForm() const {
    return QStringLiteral("FunctionException(status: %1, details: %2, reasonPhrase: %3)")
        .arg(QString::number(m_status), jsonText(m_details), m_reasonPhrase);
}

StorageError::StorageError(QString message, int status, QString error)
    : VelmoraError(std::move(message))
    , m_status(status)
    , m_error(std::move(error)) {}

// Unlike the database and auth texts, an empty error stays empty here and is not written as
// "null".
QString StorageError::textForm() const {
    return QStringLiteral("StorageException(message: %1, statusCode: %2, error: %3)")
        .arg(message(), QString::number(m_status), m_error);
}

// This and the three forms below put a fixed prefix before the message, so "x" reads
// "FormatException: x"; code that wants the bare sentence uses message().
QString FormatError::textForm() const {
    return QStringLiteral("FormatException: ") + message();
}
QString NetworkError::textForm() const {
    return QStringLiteral("SocketException: ") + message();
}
QString TimeoutError::textForm() const {
    return QStringLiteral("TimeoutException: ") + message();
}
QString PlainError::textForm() const {
    return QStringLiteral("Exception: ") + message();
}

} // namespace velmora
