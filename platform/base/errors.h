#pragma once

#include <QJsonValue>
#include <QString>
#include <exception>

namespace velmora {

// The one family of failures the backend client and the services throw. Screens turn any of
// them into a sentence for the user; textForm() is the technical text that wording reads.
class VelmoraError : public std::exception {
public:
    explicit VelmoraError(QString message);
    const QString& message() const { return m_message; }
    virtual QString textForm() const = 0;
    const char* what() const noexcept override;

private:
    QString m_message;
    mutable QByteArray m_what;
};

// A REST or remote-procedure failure: PostgreSQL's SQLSTATE or the REST layer's PGRST code.
class DatabaseError : public VelmoraError {
public:
    DatabaseError(QString message, QString code, QJsonValue details = {}, QString hint = {});
    const QString& code() const { return m_code; }
    const QJsonValue& details() const { return m_details; }
    const QString& hint() const { return m_hint; }
    QString detailsText() const; // the details as text, "null" when there are none
    QString textForm() const override;

private:
    QString m_code;
    QJsonValue m_details;
    QString m_hint;
};

enum class AuthErrorVariant {
    Api,
    RetryableFetch,
    SessionMissing,
    WeakPassword,
    InvalidToken,
    Unknown,
    PkceCodeExchange,
};

class AuthError : public VelmoraError {
public:
    AuthError(QString message, int status = 0, AuthErrorVariant variant = AuthErrorVariant::Api,
              QString code = {});
    static AuthError sessionMissing();
    int status() const { return m_status; }
    AuthErrorVariant variant() const { return m_variant; }
    const QString& code() const { return m_code; }
    QString textForm() const override;

private:
    int m_status;
    AuthErrorVariant m_variant;
    QString m_code;
};

// An edge function answered outside 2xx; details is the decoded reply body.
class FunctionError : public VelmoraError {
public:
    FunctionError(int status, QJsonValue details, QString reasonPhrase = {});
    int status() const { return m_status; }
    const QJsonValue& details() const { return m_details; }
    const QString& reasonPhrase() const { return m_reasonPhrase; }
    QString textForm() const override;

private:
    int m_status;
    QJsonValue m_details;
    QString m_reasonPhrase;
};

class StorageError : public VelmoraError {
public:
    StorageError(QString message, int status = 0, QString error = {});
    int status() const { return m_status; }
    const QString& error() const { return m_error; }
    QString textForm() const override;

private:
    int m_status;
    QString m_error;
};

// A sentence meant for the user, shown as it stands (also bad input files).
class FormatError : public VelmoraError {
public:
    using VelmoraError::VelmoraError;
    QString textForm() const override;
};

// The backend could not be reached.
class NetworkError : public VelmoraError {
public:
    using VelmoraError::VelmoraError;
    QString textForm() const override;
};

class TimeoutError : public VelmoraError {
public:
    using VelmoraError::VelmoraError;
    QString textForm() const override;
};

// Any other failure with a message ("Please sign in.").
class PlainError : public VelmoraError {
public:
    using VelmoraError::VelmoraError;
    QString textForm() const override;
};

} // namespace velmora
