#pragma once

#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

namespace velmora::storage {
class SecureStore;
}

namespace velmora::backend {

enum class AuthFlow { Pkce, Implicit };

struct AuthOptions {
    AuthFlow flow = AuthFlow::Pkce;
    bool autoRefreshToken = true;
    bool persistSession = true;       // in the secure store, never in plain preferences
    bool detectSessionInLinks = true; // handleIncomingLink() signs in from auth results
};

// Opens a URL in the system browser; false when it could not. Supplied by the UI layer.
using UrlLauncher = std::function<bool(const QUrl&)>;

struct ClientOptions {
    QUrl baseUrl;           // e.g. https://<project>.example.co or http://127.0.0.1:54321
    QString publishableKey; // sent as `apikey` with every request
    AuthOptions auth;
    storage::SecureStore* secureStore = nullptr; // not owned; required when persistSession
    UrlLauncher urlLauncher;                     // required for signInWithOAuth
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
    qint64 maxResponseBytes = 64 * 1024 * 1024; // a longer answer fails as a NetworkError
    QString storageKey = QStringLiteral("velmora.auth.session"); // secure-store key prefix
};

} // namespace velmora::backend
