/*
 * Signs users in and out through the backend's auth endpoints and holds the one session whose
 * token other requests carry. A sign-in ends in setSession(), which keeps, persists and announces
 * the session; clearSession() is its counterpart. Requests call freshAccessToken() before they are
 * sent and renewRefusedToken() after a refusal; both can lead to refreshWith(), where one renewal
 * runs while other callers wait for refreshFinished. Since a co_await lets other code change the
 * session, m_sessionTurn and m_sessionTokens tell resumed code whether it is still the same one.
 */
#include "platform/backend/auth_client.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/http_transport.h"
#include "platform/backend/pkce.h"
#include "platform/backend/reply_errors.h"
#include "platform/base/errors.h"
#include "platform/storage/secure_store.h"

#include <QCoro/QCoroSignal>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <QtGlobal>

namespace velmora::backend {

namespace {

// A session is refreshed when it has less than this many seconds left.
constexpr qint64 refreshMarginSeconds = 90;
// A tick every 30 seconds inside the 90-second margin leaves about three tries before the token
// expires, so one failed renewal does not yet cost the session.
constexpr auto refreshTickInterval = std::chrono::seconds(30);
// Appended to a kept verifier to remember that it was made for a password reset. PKCE's verifier
// alphabet has no slash, so the mark cannot be confused with the verifier's own characters.
const QString recoveryMark = QStringLiteral("/PASSWORD_RECOVERY");

QByteArray jsonBody(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

HttpRequest jsonRequest(QByteArray method, QUrl url, const QJsonObject& body) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.addHeader("Content-Type", "application/json");
    request.body = jsonBody(body);
    return request;
}

// A reply that is not a JSON object is read as an empty one. The InvalidToken variant matters to
// refreshWith(): it is not RetryableFetch, so a renewal answered without a session ends the
// current one.
Session sessionFromReply(const QJsonValue& reply) {
    const std::optional<Session> session = Session::fromJson(reply.toObject());
    if (!session)
        throw AuthError(QStringLiteral("The auth service returned no session."), 0,
                        AuthErrorVariant::InvalidToken);
    return *session;
}

// The switch has no default label, so a compiler can warn when a new provider lacks its name here;
// the same holds for scopeName().
QString providerName(OAuthProvider provider) {
    switch (provider) {
    case OAuthProvider::Google:
        return QStringLiteral("google");
    }
    return {};
}

QByteArray scopeName(SignOutScope scope) {
    switch (scope) {
    case SignOutScope::Local:
        return "local";
    case SignOutScope::Global:
        return "global";
    case SignOutScope::Others:
        return "others";
    }
    return "local";
}

// The auth parameters of a link: its query overlaid with its fragment (implicit flow).
// Links are form-encoded: a "+" stands for a space.
QUrlQuery linkParameters(const QUrl& link) {
    // The plus signs are replaced while the text is still encoded: a literal plus is "%2B" there
    // and survives, so "a+b%2Bc" reads as "a b+c". After decoding, the two could no longer be told
    // apart.
    const auto formDecoded = [](QString text) {
        return QUrlQuery(text.replace(u'+', QStringLiteral("%20")));
    };
    QUrlQuery parameters = formDecoded(link.query(QUrl::FullyEncoded));
    const QUrlQuery fragment = formDecoded(link.fragment(QUrl::FullyEncoded));
    for (const auto& [key, value] : fragment.queryItems(QUrl::FullyDecoded))
        parameters.addQueryItem(key, value);
    return parameters;
}

} // namespace

// The BackendClient is still under construction when it passes itself in, so its pointer is only
// stored. The timer stays idle until restoreSession() starts it.
AuthClient::AuthClient(BackendClient* client)
    : m_client(client)
    , m_refreshTimer(new QTimer(this)) {
    m_refreshTimer->setInterval(refreshTickInterval);
    connect(m_refreshTimer, &QTimer::timeout, this, &AuthClient::onRefreshTick);
}

AuthClient::~AuthClient() = default;

// A key of its own beside the session's: with the storage key "app" the verifier lies under
// "app-code-verifier", so clearing the session leaves a pending sign-in alone.
QString AuthClient::verifierKey() const {
    return m_client->options().storageKey + QStringLiteral("-code-verifier");
}

std::optional<User> AuthClient::currentUser() const {
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

// A reply that is not ok leaves as an exception, so callers read the body as a success without
// looking at the status. Both arguments are taken by value and so outlive the suspension.
QCoro::Task<HttpResponse> AuthClient::sendChecked(HttpRequest request, QString bearer) {
    HttpResponse response = co_await m_client->transport().send(std::move(request), bearer);
    if (!response.ok())
        throwAuthError(response);
    co_return response;
}

// The path is relative to the auth service: "token" with grant_type=pkce ends in
// "/auth/v1/token?grant_type=pkce". An empty query adds no question mark.
QUrl AuthClient::authUrl(const QByteArray& path, const QUrlQuery& query) const {
    return m_client->endpointUrl("/auth/v1/" + path, query.toString(QUrl::FullyEncoded).toUtf8());
}

// One verifier is pending at a time: a new one replaces the last, whose code can then no longer be
// exchanged here. The caller gets it without the mark, because the challenge must be made from the
// bare verifier. If the store fails, the copy in memory still serves until the application closes.
QString AuthClient::storeVerifier(bool forRecovery) {
    const QString verifier = pkce::newVerifier();
    m_pendingVerifier = verifier + (forRecovery ? recoveryMark : QString());
    if (auto* store = m_client->options().secureStore) {
        try {
            store->write(verifierKey(), m_pendingVerifier);
        } catch (const storage::SecureStoreError&) {
            qWarning("The sign-in verifier could not be kept in the secure store.");
        }
    }
    return verifier;
}

// The copy in memory wins; the store is read when that is empty, as after a restart. Both copies
// are forgotten before the exchange, so a verifier serves one attempt, even a failed one.
QString AuthClient::takeVerifier() {
    QString verifier = m_pendingVerifier;
    m_pendingVerifier.clear();
    if (auto* store = m_client->options().secureStore) {
        try {
            if (verifier.isEmpty())
                verifier = store->read(verifierKey()).value_or(QString());
            // Removed even when the copy in memory served; otherwise a later call would find the
            // used verifier and pair it with another code.
            store->remove(verifierKey());
        } catch (const storage::SecureStoreError&) {
            qWarning("The sign-in verifier could not be read from the secure store.");
        }
    }
    return verifier;
}

// The arguments are references, so they are read into the request before the first co_await; the
// caller's strings may be gone after it.
QCoro::Task<AuthResponse> AuthClient::signInWithPassword(const QString& email,
                                                         const QString& password) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("password"));
    HttpRequest request =
        jsonRequest("POST", authUrl("token", query),
                    {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    const HttpResponse response = co_await sendChecked(std::move(request), {});
    const Session session = sessionFromReply(decodeBody(response.body));
    setSession(session, AuthChangeEvent::SignedIn);
    co_return AuthResponse{session, session.user};
}

QCoro::Task<AuthResponse> AuthClient::signUp(const QString& email, const QString& password,
                                             const QJsonObject& data,
                                             const QString& emailRedirectTo) {
    QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    if (!data.isEmpty())
        body.insert(QStringLiteral("data"), data);
    // The verifier is kept before the request goes out, since the confirmation link may bring back
    // a code that can be exchanged only with it.
    if (m_client->options().auth.flow == AuthFlow::Pkce) {
        body.insert(QStringLiteral("code_challenge"), pkce::challengeFor(storeVerifier(false)));
        body.insert(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    }
    QUrlQuery query;
    if (!emailRedirectTo.isEmpty())
        query.addQueryItem(QStringLiteral("redirect_to"), emailRedirectTo);
    HttpRequest request = jsonRequest("POST", authUrl("signup", query), body);
    const HttpResponse response = co_await sendChecked(std::move(request), {});
    const QJsonObject reply = decodeBody(response.body).toObject();
    // A session in the reply means the account is usable at once and is signed in here; otherwise
    // nothing about the current session changes.
    if (const std::optional<Session> session = Session::fromJson(reply)) {
        setSession(*session, AuthChangeEvent::SignedIn);
        co_return AuthResponse{session, session->user};
    }
    // The user may be nested or be the reply itself: {"user":{"id":"7"}} and {"id":"7"} both give
    // the object with id 7.
    const QJsonObject user = reply.contains(QLatin1String("user"))
                                 ? reply.value(QLatin1String("user")).toObject()
                                 : reply;
    co_return AuthResponse{std::nullopt, User::fromJson(user)};
}

// Sends no request itself: it keeps a verifier for the PKCE flow and opens the page. The launcher
// is checked first, so a call that cannot open a browser does not replace a verifier that is still
// pending.
QCoro::Task<bool> AuthClient::signInWithOAuth(OAuthProvider provider, const QString& redirectTo,
                                              const QString& scopes) {
    const ClientOptions& options = m_client->options();
    if (!options.urlLauncher)
        throw PlainError(QStringLiteral("No browser launcher is available for sign-in."));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("provider"), providerName(provider));
    query.addQueryItem(QStringLiteral("redirect_to"), redirectTo);
    if (!scopes.isEmpty())
        query.addQueryItem(QStringLiteral("scopes"), scopes);
    if (options.auth.flow == AuthFlow::Pkce) {
        query.addQueryItem(QStringLiteral("code_challenge"),
                           pkce::challengeFor(storeVerifier(false)));
        query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    }
    co_return options.urlLauncher(authUrl("authorize", query));
}

// The event depends on the mark found on the kept verifier, not on the code: one kept by
// resetPasswordForEmail() announces PasswordRecovery.
QCoro::Task<AuthResponse> AuthClient::exchangeCodeForSession(const QString& authCode) {
    bool isRecovery = false;
    const Session session = co_await sessionFromPkceCode(authCode, &isRecovery);
    setSession(session, isRecovery ? AuthChangeEvent::PasswordRecovery : AuthChangeEvent::SignedIn);
    co_return AuthResponse{session, session.user};
}

QCoro::Task<Session> AuthClient::sessionFromPkceCode(const QString& authCode, bool* isRecovery) {
    QString verifier = takeVerifier();
    // Empty when no sign-in was started here, when an earlier link has already used the verifier,
    // or when the store could not be read.
    if (verifier.isEmpty())
        throw AuthError(QStringLiteral("Code verifier could not be found in local storage."), 0,
                        AuthErrorVariant::PkceCodeExchange);
    *isRecovery = verifier.endsWith(recoveryMark);
    // The mark must come off, as the challenge was made without it: "abc/PASSWORD_RECOVERY" sets
    // the flag and sends "abc", while a plain "abc" is chopped by 0 and sent as it is.
    verifier.chop(*isRecovery ? recoveryMark.size() : 0);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("pkce"));
    HttpRequest request = jsonRequest(
        "POST", authUrl("token", query),
        {{QStringLiteral("auth_code"), authCode}, {QStringLiteral("code_verifier"), verifier}});
    const HttpResponse response = co_await sendChecked(std::move(request), {});
    co_return sessionFromReply(decodeBody(response.body));
}

QCoro::Task<void> AuthClient::resetPasswordForEmail(const QString& email,
                                                    const QString& redirectTo) {
    QJsonObject body{{QStringLiteral("email"), email}};
    if (m_client->options().auth.flow == AuthFlow::Pkce) {
        // Kept with the recovery mark, so the returning code is reported as a password recovery
        // even when its link does not say type=recovery.
        body.insert(QStringLiteral("code_challenge"), pkce::challengeFor(storeVerifier(true)));
        body.insert(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    }
    QUrlQuery query;
    if (!redirectTo.isEmpty())
        query.addQueryItem(QStringLiteral("redirect_to"), redirectTo);
    HttpRequest request = jsonRequest("POST", authUrl("recover", query), body);
    co_await sendChecked(std::move(request), {});
}

// Only the attributes that are set enter the body, so an absent one is not sent as an empty value.
QCoro::Task<User> AuthClient::updateUser(const UserAttributes& attributes) {
    QJsonObject body; // built before the first suspension, while attributes surely lives
    if (attributes.password)
        body.insert(QStringLiteral("password"), *attributes.password);
    if (attributes.data)
        body.insert(QStringLiteral("data"), *attributes.data);
    const QString token = co_await freshAccessToken();
    if (token.isEmpty())
        throw AuthError::sessionMissing();
    HttpRequest request = jsonRequest("PUT", authUrl("user", {}), body);
    const HttpResponse response = co_await sendChecked(std::move(request), token);
    const User user = User::fromJson(decodeBody(response.body).toObject());
    // The session is looked up again after the reply, as it may have gone meanwhile; the user is
    // then returned without being stored. Copying it now rather than before the request keeps
    // tokens renewed in between.
    if (m_session) {
        Session updated = *m_session;
        updated.user = user;
        setSession(updated, AuthChangeEvent::UserUpdated);
    }
    co_return user;
}

// Signs out here before asking the server, so a slow or failing call cannot keep the user signed
// in on this device. A failure is passed on for Global and Others, where it means that other
// sessions may still be open.
QCoro::Task<void> AuthClient::signOut(SignOutScope scope) {
    if (!m_session) {
        // A session the server ended is over there already: only its account is forgotten here.
        if (m_endedUser && scope != SignOutScope::Others) {
            m_endedUser.reset();
            Q_EMIT authStateChanged(AuthChangeEvent::SignedOut);
        }
        co_return;
    }
    // Copied first: clearSession() drops the session, but the logout request still needs its
    // token.
    const QString token = m_session->accessToken;
    if (scope != SignOutScope::Others) {
        clearSession();
        Q_EMIT authStateChanged(AuthChangeEvent::SignedOut);
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("scope"), QString::fromLatin1(scopeName(scope)));
    HttpRequest request;
    request.method = "POST";
    request.url = authUrl("logout", query);
    try {
        co_await sendChecked(std::move(request), token);
    } catch (const VelmoraError&) {
        // The local session is gone already; the server forgets an unrevoked one when it expires.
        if (scope != SignOutScope::Local)
            throw;
    }
}

// Joins a running renewal instead of sending the same refresh token twice. A caller that waited
// does not receive that renewal's error: it sees only whether a session is left, and gets that one
// as it stands.
QCoro::Task<Session> AuthClient::refreshSession() {
    if (m_refreshing)
        co_await qCoro(this, &AuthClient::refreshFinished);
    else if (m_session)
        co_await refreshWith(m_session->refreshToken);
    if (!m_session)
        throw AuthError::sessionMissing();
    // A copy: the client keeps its session.
    co_return Session(*m_session);
}

// Callers check m_refreshing first; it is set before the first suspension so that later callers
// wait. Each way out clears the flag and then emits refreshFinished, or the waiters would never
// resume. The token is taken by value because m_session may be replaced or reset during the
// request.
QCoro::Task<void> AuthClient::refreshWith(QString refreshToken) {
    m_refreshing = true;
    // Someone may sign out, or another account sign in, while the renewal is on its way: its
    // answer then belongs to a session that is no longer this device's, and is dropped.
    const quint64 renewed = m_sessionTurn;
    try {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
        HttpRequest request = jsonRequest("POST", authUrl("token", query),
                                          {{QStringLiteral("refresh_token"), refreshToken}});
        const HttpResponse response = co_await sendChecked(std::move(request), {});
        const Session session = sessionFromReply(decodeBody(response.body));
        // For example, a renewal begun in turn 4 finds turn 5 after a sign-out, and its new tokens
        // are not stored.
        if (m_sessionTurn == renewed)
            setSession(session, AuthChangeEvent::TokenRefreshed);
    } catch (const AuthError& error) {
        // Cleared before listeners are told of the ended session, so that one asking for a token
        // does not find a finished refresh still marked as running.
        m_refreshing = false;
        // A refused refresh token ends the session; a busy server leaves it for the next try.
        if (error.variant() != AuthErrorVariant::RetryableFetch && m_sessionTurn == renewed)
            endRefusedSession();
        Q_EMIT refreshFinished();
        throw;
    } catch (...) {
        // An error of another type does not say that the refresh token was refused, so the session
        // stays; the waiters are woken all the same.
        m_refreshing = false;
        Q_EMIT refreshFinished();
        throw;
    }
    // Listeners of TokenRefreshed ran inside setSession() with the flag still set; a token they
    // asked for there is delivered after this signal.
    m_refreshing = false;
    Q_EMIT refreshFinished();
}

QCoro::Task<QString> AuthClient::freshAccessToken() {
    if (m_refreshing) {
        // A renewal can still be running after a sign-out. A request made then had no session to
        // lose, so it is not tied to the turn and goes on with what it finds.
        const bool hadSession = m_session.has_value();
        const quint64 turn = m_sessionTurn;
        co_await qCoro(this, &AuthClient::refreshFinished);
        // A request meant for the session that was renewing goes with it or not at all.
        if (hadSession && m_sessionTurn != turn)
            throw AuthError::sessionMissing();
    }
    if (!m_session && m_endedUser)
        throw AuthError::sessionMissing();
    if (!m_session)
        co_return QString();
    // With 60 seconds left the token is renewed first. If that fails but the session remains, the
    // old token is returned; once its time has run out, the error goes to the caller instead.
    if (m_session->expiresWithin(refreshMarginSeconds)) {
        try {
            co_await refreshSession();
        } catch (const VelmoraError&) {
            // A refused token has ended the session; with the server out of reach, a token that
            // is still valid serves this request.
            if (!m_session || m_session->expiresWithin(0))
                throw;
        }
    }
    if (!m_session)
        throw AuthError::sessionMissing();
    co_return QString(m_session->accessToken); // a copy, as in refreshSession()
}

// Suppose two requests are refused with token A. The first finds A current and renews it to B; the
// second finds A among the turn's tokens but B in the session, and gets B without another renewal.
QCoro::Task<QString> AuthClient::renewRefusedToken(QString usedToken) {
    if (m_refreshing)
        co_await qCoro(this, &AuthClient::refreshFinished);
    // The refused request goes again only as the session that sent it: not after a sign-out, nor
    // as an account that signed in since.
    if (!m_sessionTokens.contains(usedToken))
        throw AuthError::sessionMissing();
    // Renewed already when the session carries another token than the one refused.
    if (m_session && m_session->accessToken == usedToken) {
        try {
            co_await refreshWith(m_session->refreshToken);
        } catch (const AuthError&) {
            // A refused renewal has ended the session, so the caller gets the session-missing
            // error; if the session was kept, the original error passes through.
            if (!m_session)
                throw AuthError::sessionMissing();
            throw;
        }
    }
    // Checked again because the account may have changed during the renewal: a new turn empties
    // the set, so the old token is no longer in it.
    if (!m_session || !m_sessionTokens.contains(usedToken))
        throw AuthError::sessionMissing();
    co_return QString(m_session->accessToken); // a copy, as in refreshSession()
}

QCoro::Task<bool> AuthClient::handleIncomingLink(const QUrl& link) {
    // The client may be deleted while the sign-in is suspended; the signal is emitted only if it
    // still exists, while the error is rethrown either way.
    QPointer<AuthClient> self(this);
    try {
        co_return co_await signInFromLink(link);
    } catch (const std::exception& error) {
        if (self)
            Q_EMIT authFailed(QString::fromUtf8(error.what()));
        throw;
    }
}

// Each flow accepts only its own kind of link: a code under PKCE, tokens under the implicit flow.
// Anything else returns false and leaves the session alone. Errors are looked for first, so a link
// carrying both an error and a code does not use up the verifier.
QCoro::Task<bool> AuthClient::signInFromLink(QUrl link) {
    const AuthOptions& options = m_client->options().auth;
    if (!options.detectSessionInLinks)
        co_return false;
    const QUrlQuery parameters = linkParameters(link);
    const auto value = [&](const char* key) {
        return parameters.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    if (parameters.hasQueryItem(QStringLiteral("error_description")) ||
        parameters.hasQueryItem(QStringLiteral("error_code"))) {
        throw AuthError(value("error_description"), 0, AuthErrorVariant::Api, value("error_code"));
    }
    const bool recoveryLink = value("type") == QLatin1String("recovery");
    if (options.flow == AuthFlow::Pkce && parameters.hasQueryItem(QStringLiteral("code"))) {
        bool verifierForRecovery = false;
        const Session session = co_await sessionFromPkceCode(value("code"), &verifierForRecovery);
        setSession(session, recoveryLink || verifierForRecovery ? AuthChangeEvent::PasswordRecovery
                                                                : AuthChangeEvent::SignedIn);
        co_return true;
    }
    if (options.flow == AuthFlow::Implicit &&
        parameters.hasQueryItem(QStringLiteral("access_token"))) {
        QJsonObject tokens;
        for (const char* key : {"access_token", "refresh_token", "token_type"})
            tokens.insert(QLatin1String(key), value(key));
        // Link values are text, but the times are handed over as numbers: "3600" becomes 3600, and
        // a missing value becomes 0.
        tokens.insert(QStringLiteral("expires_in"), value("expires_in").toLongLong());
        tokens.insert(QStringLiteral("expires_at"), value("expires_at").toLongLong());
        Session session = sessionFromReply(tokens);
        // The user is fetched with the link's token before the session is set, so a token the
        // server refuses throws here and never replaces the current session.
        HttpRequest userRequest;
        userRequest.url = authUrl("user", {});
        const HttpResponse response =
            co_await sendChecked(std::move(userRequest), session.accessToken);
        session.user = User::fromJson(decodeBody(response.body).toObject());
        setSession(session,
                   recoveryLink ? AuthChangeEvent::PasswordRecovery : AuthChangeEvent::SignedIn);
        co_return true;
    }
    co_return false;
}

QCoro::Task<void> AuthClient::restoreSession() {
    const ClientOptions& options = m_client->options();
    if (options.auth.persistSession && options.secureStore) {
        std::optional<QString> stored;
        try {
            stored = options.secureStore->read(options.storageKey);
        } catch (const storage::SecureStoreError&) {
            qWarning("The saved session could not be read from the secure store.");
        }
        // Assigned directly rather than through setSession(), so nothing is announced or written
        // back while the start is still under way.
        if (stored)
            m_session = Session::fromJson(QJsonDocument::fromJson(stored->toUtf8()).object());
        if (stored && !m_session)
            clearSession(); // unreadable: start signed out
        // setSession() was bypassed, so the token is recorded here; without it renewRefusedToken()
        // would treat a refusal of the restored token as another session's.
        if (m_session)
            m_sessionTokens.insert(m_session->accessToken);
    }
    if (m_session && m_session->expiresWithin(refreshMarginSeconds)) {
        m_restoring = true;
        try {
            co_await refreshSession();
        } catch (const VelmoraError&) {
            // Signed out when the token was refused; kept for a later try when unreachable.
        }
        m_restoring = false;
    }
    // Started even when signed out: a tick without a session does nothing, and a later sign-in is
    // then covered without starting the timer itself.
    if (options.auth.autoRefreshToken)
        m_refreshTimer->start();
    Q_EMIT authStateChanged(AuthChangeEvent::InitialSession);
}

void AuthClient::onRefreshTick() {
    // Timers fire late after the machine wakes up; the expiry is measured in wall time.
    if (!m_session || m_refreshing || !m_session->expiresWithin(refreshMarginSeconds))
        return;
    // Nobody awaits this coroutine, so it handles the failure itself. The client is a parameter
    // because parameters are copied into the coroutine's frame, while captures would die with the
    // temporary lambda.
    [](AuthClient* self) -> QCoro::Task<void> {
        try {
            co_await self->refreshSession();
        } catch (const VelmoraError&) {
            qWarning("The session could not be refreshed; retrying later.");
        }
    }(this);
}

void AuthClient::setSession(const Session& session, AuthChangeEvent event) {
    // Must precede the insert below, as it empties the set. Signing in with A gives {A}, a renewal
    // to B gives {A, B} in the same turn, and a new sign-in with C starts a turn with {C}.
    if (event != AuthChangeEvent::TokenRefreshed && event != AuthChangeEvent::UserUpdated)
        beginSessionTurn();
    m_session = session;
    m_sessionTokens.insert(session.accessToken);
    m_endedUser.reset();
    persist();
    Q_EMIT authStateChanged(event);
}

void AuthClient::endRefusedSession() {
    if (!m_session)
        return;
    // The user is copied before clearSession() drops it. During a restore none is kept, so later
    // requests go out signed out instead of failing.
    if (!m_restoring)
        m_endedUser = m_session->user;
    clearSession();
    Q_EMIT authStateChanged(m_restoring ? AuthChangeEvent::SignedOut
                                        : AuthChangeEvent::SessionExpired);
}

// The count only rises, so a saved turn differs even when the same account has signed out and in
// again.
void AuthClient::beginSessionTurn() {
    ++m_sessionTurn;
    m_sessionTokens.clear();
}

// The session is reset before persist(), which then removes the stored entry instead of writing
// it. No signal is sent from here; that is left to the callers.
void AuthClient::clearSession() {
    beginSessionTurn();
    m_session.reset();
    persist();
}

// Makes the store match m_session, so it is called after each change to it. A failure is only
// logged: the session goes on in memory, but the store may be out of date at the next start.
void AuthClient::persist() {
    const ClientOptions& options = m_client->options();
    if (!options.auth.persistSession || !options.secureStore)
        return;
    try {
        if (m_session)
            options.secureStore->write(options.storageKey,
                                       QString::fromUtf8(jsonBody(m_session->toJson())));
        else
            options.secureStore->remove(options.storageKey);
    } catch (const storage::SecureStoreError&) {
        qWarning("The session could not be saved in the secure store.");
    }
}

} // namespace velmora::backend
