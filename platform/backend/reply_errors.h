#pragma once

#include <QByteArray>
#include <QJsonValue>

namespace velmora::http {
struct HttpResponse;
} // namespace velmora::http

namespace velmora::backend {

using http::HttpResponse;

// The JSON of a reply body; the body as text when it is not JSON; null when it is empty.
QJsonValue decodeBody(const QByteArray& body);

// Each throws the error kind of its service for a reply outside 2xx.
[[noreturn]] void throwDatabaseError(const HttpResponse& response);
[[noreturn]] void throwAuthError(const HttpResponse& response);
[[noreturn]] void throwStorageError(const HttpResponse& response);

} // namespace velmora::backend
