// The client against a recording fake server: what goes over the wire and how replies map to
// the error kinds. The real gateway is exercised in backend_client_test.cpp.
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/functions_client.h"
#include "platform/backend/session.h"
#include "platform/backend/storage_client.h"
#include "platform/base/errors.h"
#include "platform/storage/secure_store.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/local_http_server.h"
#include "tests/support/run_task.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace velmora::backend {
namespace {

using test::FakeReply;
using test::LocalHttpServer;
using test::RecordedRequest;
using test::runTask;

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson();
}

// Builds the answer of the token endpoint. The refresh token is derived from the access token,
// "old" giving "refresh-old", so a test can tell which session a refresh came from. A negative
// expiresIn makes a session that has already run out: -10 puts expires_at ten seconds before the
// system's current time.
QByteArray sessionJson(const QString& accessToken, qint64 expiresIn = 3600) {
    return json({{QStringLiteral("access_token"), accessToken},
                 {QStringLiteral("refresh_token"), QStringLiteral("refresh-") + accessToken},
                 {QStringLiteral("token_type"), QStringLiteral("bearer")},
                 {QStringLiteral("expires_in"), expiresIn},
                 {QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() + expiresIn},
                 {QStringLiteral("user"),
                  QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")},
                              {QStringLiteral("email"), QStringLiteral("ama@example.org")}}}});
}

// Gives each test its own server, store and launch record. Clients made from options() point at
// the same store, so a second client in one test finds what the first one kept there, as after a
// restart of the application.
class ClientOffline : public ::testing::Test {
protected:
    // Returns a fresh value on each call, so a test can change its copy, for instance the base URL
    // or the body cap, before making a client. The options refer to the fixture's store and
    // launcher, so the fixture must be alive while a client uses them.
    ClientOptions options(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        ClientOptions o;
        o.baseUrl = QUrl(QString::fromLatin1(server.baseUrl()));
        o.publishableKey = QStringLiteral("sb_publishable_test");
        o.secureStore = &store;
        o.requestTimeout = timeout;
        // Records the URL instead of opening a browser. Returning true reports a successful
        // launch, which lets the OAuth sign-in finish and the test read the authorize address.
        o.urlLauncher = [this](const QUrl& url) {
            launched = url;
            return true;
        };
        return o;
    }
    // Gives the same reply to whatever is asked until the handler is set again. The lambda copies
    // status, body and headers, because it runs after this call has returned. Passing headers
    // replaces the JSON content type rather than adding to it.
    void answer(int status, QByteArray body,
                QList<QPair<QByteArray, QByteArray>> headers = {
                    {"Content-Type", "application/json"}}) {
        server.setHandler([=](const RecordedRequest&) { return FakeReply{status, body, headers}; });
    }

    LocalHttpServer server;
    storage::MemorySecureStore store;
    // Stays empty until a client hands a URL to the launcher.
    QUrl launched;
};

// Without a session the publishable key stands in for the access token, so it appears in both
// headers. The filter value has quotes, a comma, parentheses and a percent sign. Encoding the
// query a second time on its way out would turn a %25 into %2525 and break the comparison with
// encodedQuery().
TEST_F(ClientOffline, SignedOutRequestsCarryTheKeyAsBearerAndTheQueryUnchanged) {
    answer(200, "[]");
    BackendClient client(options());
    auto query = client.from(QStringLiteral("classes"));
    query.select().eq(QStringLiteral("name"), QStringLiteral("B7 \"Gold\", (east) 5%"));
    runTask(query.execute());
    // This stops the test when nothing was sent, since first() below needs a non-empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest& sent = server.requests().first();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/rest/v1/classes?" + query.encodedQuery());
    EXPECT_EQ(sent.headers.value("apikey"), "sb_publishable_test");
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer sb_publishable_test");
}

// What a write asks back depends on the calls chained to it. select() turns the preference into
// return=representation, and single() asks for the object media type, which is why the fake
// answers with a bare object and not an array.
TEST_F(ClientOffline, WritesAskForTheRowsTheySelect) {
    answer(201, R"({"id":"r1"})");
    BackendClient client(options());
    const QJsonObject row = runTask(client.from(QStringLiteral("houses"))
                                        .insert(QJsonObject{{QStringLiteral("name"), "Red"}})
                                        .select(QStringLiteral("id"))
                                        .single());
    EXPECT_EQ(row.value(QStringLiteral("id")).toString(), QStringLiteral("r1"));
    const RecordedRequest& sent = server.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.headers.value("prefer"), "return=representation");
    EXPECT_EQ(sent.headers.value("accept"), "application/vnd.pgrst.object+json");
    EXPECT_EQ(sent.body, R"({"name":"Red"})");

    answer(201, {});
    // With no select() the upsert wants no rows back, so it sends return=minimal and has to accept
    // an empty body. The header is compared as one string, so the order of its parts counts too.
    runTask(client.from(QStringLiteral("houses"))
                .upsert(QJsonObject{{QStringLiteral("name"), "Red"}},
                        {QStringLiteral("school_id,name"), true, false})
                .execute());
    EXPECT_EQ(server.requests().last().headers.value("prefer"),
              "return=minimal,missing=default,resolution=ignore-duplicates");
}

TEST_F(ClientOffline, CountReadsTheTotalOfTheContentRange) {
    answer(200, {}, {{"Content-Range", "*/42"}});
    BackendClient client(options());
    EXPECT_EQ(runTask(client.from(QStringLiteral("students")).select(QStringLiteral("id")).count()),
              42);
    EXPECT_EQ(server.requests().first().method, "HEAD");
    EXPECT_EQ(server.requests().first().headers.value("prefer"), "count=exact");
}

// The fake answers 200 with a plain array even for two rows, so PGRST116 is raised by the client
// itself from the number of rows it received.
TEST_F(ClientOffline, MaybeSingleGivesNoneOneOrTheSingleRowError) {
    BackendClient client(options());
    const struct {
        QByteArray rows;
        bool error;
        bool present;
    } cases[] = {{"[]", false, false},
                 {R"([{"id":1}])", false, true},
                 {R"([{"id":1},{"id":2}])", true, false}};
    for (const auto& c : cases) {
        answer(200, c.rows);
        // Both ways out check the expected outcome: a normal return demands that the case expects
        // no error, and the catch demands that it does. A case can therefore not pass by taking
        // the wrong path.
        try {
            const auto row = runTask(client.from(QStringLiteral("t")).select().maybeSingle());
            EXPECT_FALSE(c.error) << c.rows.constData();
            EXPECT_EQ(row.has_value(), c.present) << c.rows.constData();
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(c.error) << c.rows.constData();
            EXPECT_EQ(error.code(), QStringLiteral("PGRST116"));
        }
        // Two rows are enough to tell a single match from several, so the request needs no more
        // than that however many rows match.
        EXPECT_TRUE(server.requests().last().target.endsWith("&limit=2"));
    }
}

// One client is asked through its database, functions, storage and auth parts in turn. Each part
// reads its own shape of error body and throws its own type, so a catch block for another
// service's type would let the exception escape and fail the test.
TEST_F(ClientOffline, FailureRepliesBecomeTheirServicesErrorKinds) {
    BackendClient client(options());
    answer(
        409,
        R"({"code":"23505","message":"duplicate key value violates unique constraint \"x_key\"","details":"Key (name)=(a) already exists.","hint":null})");
    try {
        runTask(client.rpc(QStringLiteral("velmora_save"), {}));
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("23505"));
        EXPECT_EQ(error.detailsText(), QStringLiteral("Key (name)=(a) already exists."));
        // The body has a null hint, which reads as an empty string rather than as the text "null".
        EXPECT_TRUE(error.hint().isEmpty());
    }

    // The function's JSON body is kept whole as the error's details, so a caller can still read
    // the sentence from its "error" field.
    answer(400, R"({"success":false,"error":"Choose between 1 and 30 questions."})");
    try {
        runTask(client.functions().invoke(QStringLiteral("generate-ai-questions"), {}));
        FAIL() << "no error";
    } catch (const FunctionError& error) {
        EXPECT_EQ(error.status(), 400);
        EXPECT_EQ(error.details().toObject().value(QStringLiteral("error")).toString(),
                  QStringLiteral("Choose between 1 and 30 questions."));
    }

    answer(413,
           R"({"statusCode":"413","error":"Payload too large","message":"Payload too large"})");
    try {
        runTask(client.storage().from(QStringLiteral("school-logos")).upload("s/logo.png", "x"));
        FAIL() << "no error";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.status(), 413);
        EXPECT_EQ(error.message(), QStringLiteral("Payload too large"));
    }

    // The variant depends on status and body together. Both the 400 and the 422 reply have a
    // readable error code, but weak_password gets a variant of its own while invalid_credentials
    // stays a general Api error. A 503 counts as retryable, a 500 with an unreadable body as
    // Unknown. Where the body is not JSON, its raw text becomes the message.
    const struct {
        int status;
        QByteArray body;
        AuthErrorVariant variant;
        QString message;
    } authCases[] = {
        {400,
         R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})",
         AuthErrorVariant::Api, QStringLiteral("Invalid login credentials")},
        {422,
         R"({"code":422,"error_code":"weak_password","msg":"Password should be at least 6 characters."})",
         AuthErrorVariant::WeakPassword,
         QStringLiteral("Password should be at least 6 characters.")},
        {503, "busy", AuthErrorVariant::RetryableFetch, QStringLiteral("busy")},
        {500, "<html>", AuthErrorVariant::Unknown, QStringLiteral("<html>")},
    };
    for (const auto& c : authCases) {
        answer(c.status, c.body);
        try {
            runTask(
                client.auth().signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("pw")));
            FAIL() << "no error";
        } catch (const AuthError& error) {
            EXPECT_EQ(error.variant(), c.variant) << c.body.constData();
            EXPECT_EQ(error.message(), c.message);
            EXPECT_EQ(error.status(), c.status);
        }
    }
}

// An edge function's refusal carries its sentence whatever its status, so it fails as the edge
// function's error; a reply that says success, or gives no sentence, is the caller's to read.
TEST_F(ClientOffline, EdgeFunctionRefusalsFailWhateverTheirStatus) {
    BackendClient client(options());
    // A reply is refused when it does not say success and its "error" is a string with visible
    // text. The second row is refused although it has no "success" field, and the fourth passes
    // despite its sentence because success is true. Two blanks or the number 42 are no sentence,
    // so those replies go back to the caller even with an "error" field.
    const struct {
        int status;
        const char* body;
        bool refused;
    } cases[] = {
        {200, R"({"success":false,"error":"This invitation is no longer valid."})", true},
        {200, R"({"error":"Ask a question of up to 3000 characters."})", true},
        {403, R"({"success":false,"error":"This school workspace is suspended."})", true},
        {200, R"({"success":true,"submitted":0,"error":"The number is not valid."})", false},
        {200, R"({"success":false})", false},
        {200, R"({"error":"  ","answer":"Open Marks entry."})", false},
        {200, R"({"error":42})", false},
        {200, R"({"questions":[]})", false},
    };
    for (const auto& c : cases) {
        answer(c.status, c.body);
        // The whole object is compared on both paths: an accepted reply is returned unchanged, and
        // a refused one is found complete in the error's details.
        const QJsonValue sent = QJsonDocument::fromJson(c.body).object();
        try {
            EXPECT_EQ(runTask(client.functions().invoke(QStringLiteral("send-school-sms"))), sent)
                << c.body;
            EXPECT_FALSE(c.refused) << c.body;
        } catch (const FunctionError& error) {
            EXPECT_TRUE(c.refused) << c.body;
            EXPECT_EQ(error.status(), c.status) << c.body;
            EXPECT_EQ(error.details(), sent) << c.body;
        }
    }
}

TEST_F(ClientOffline, AClosedPortIsANetworkError) {
    ClientOptions o = options();
    o.baseUrl = LocalHttpServer::unreachableUrl();
    BackendClient client(o);
    try {
        // The fixture's own server would answer with success, so a request that went there by
        // mistake would reach FAIL() instead of the expected error.
        answer(200, "[]");
        runTask(client.from(QStringLiteral("t")).select().execute());
        FAIL() << "no error";
    } catch (const NetworkError& error) {
        EXPECT_TRUE(error.textForm().startsWith(QStringLiteral("SocketException: ")));
    }
}

TEST_F(ClientOffline, AnAnswerPastTheBodyCapIsANetworkError) {
    ClientOptions o = options();
    // The two bodies lie on either side of this limit. The first has 1 + 2000 + 1 = 2002 bytes and
    // is rejected. The second has 1 + 998 + 1 = 1000 bytes and passes, so a body exactly as long
    // as the cap is still allowed. The blanks inside the brackets leave both valid JSON for an
    // empty array.
    o.maxResponseBytes = 1000;
    BackendClient client(o);
    answer(200, "[" + QByteArray(2000, ' ') + "]");
    try {
        runTask(client.from(QStringLiteral("t")).select().execute());
        FAIL() << "no error";
    } catch (const NetworkError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("larger than 1000 bytes")));
    }
    answer(200, "[" + QByteArray(998, ' ') + "]");
    EXPECT_TRUE(runTask(client.from(QStringLiteral("t")).select().execute()).isEmpty());
}

TEST_F(ClientOffline, TheApplicationsClockDecidesWhenASessionIsDue) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    // The clock has to be in place before the session is parsed. The JSON gives expires_in but no
    // expires_at, so the expiry is worked out from the current time: 1800000000 + 200 =
    // 1800000200.
    test::FixedClock clock(start);
    const std::optional<Session> session =
        Session::fromJson(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("a")},
                                      {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                      {QStringLiteral("expires_in"), 200}});
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->expiresAt, start.toSecsSinceEpoch() + 200);
    EXPECT_FALSE(session->expiresWithin(90));
    // At first 200 seconds remain, more than the 90 asked about. After 111 seconds 89 remain, so
    // the same session, unchanged, now counts as due.
    clock.advance(std::chrono::seconds(111));
    EXPECT_TRUE(session->expiresWithin(90));
}

TEST_F(ClientOffline, AServerThatNeverAnswersTimesOutAtTheClientsOwnTimeOut) {
    // Two clients of a server that never answers: the one that asks first waits far longer. The
    // other gives up at its own time-out while the first still waits, not at one the two share.
    BackendClient patientClient(options(std::chrono::minutes(10)));
    // QCoro starts a coroutine as soon as it is called, so this request is under way before the
    // second client exists, although nothing awaits it. No handler is set in this test, which
    // leaves both requests without an answer.
    const QCoro::Task<QJsonValue> patient = patientClient.rpc(QStringLiteral("slow"));
    BackendClient client(options(std::chrono::milliseconds(300)));
    try {
        // The 30 seconds allowed here are far above the client's 300 milliseconds, so the error
        // comes from the client's own limit. The message gives that limit in seconds, hence "0.3".
        runTask(client.rpc(QStringLiteral("slow")), std::chrono::seconds(30));
        FAIL() << "no error";
    } catch (const TimeoutError& error) {
        EXPECT_TRUE(error.textForm().startsWith(QStringLiteral("TimeoutException: ")));
        EXPECT_TRUE(error.message().contains(QStringLiteral("within 0.3 seconds")))
            << error.message().toStdString();
    }
    // The unfinished task shows that the shorter limit ended only its own client's request.
    EXPECT_FALSE(patient.isReady()) << "the client with the longer time-out gave up first";
}

// The missing session is noticed before anything is sent. The empty request list proves that the
// error is the client's own and not the server's answer.
TEST_F(ClientOffline, UpdatingTheUserWithoutASessionSaysTheSessionIsMissing) {
    BackendClient client(options());
    try {
        runTask(client.auth().updateUser({QStringLiteral("secret1"), std::nullopt}));
        FAIL() << "no error";
    } catch (const AuthError& error) {
        EXPECT_EQ(error.variant(), AuthErrorVariant::SessionMissing);
        EXPECT_EQ(error.message(), QStringLiteral("Auth session missing!"));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// Follows a PKCE sign-in from the authorize URL to the stored session, with a change of client in
// between. Both clients report into the same event list, so the single SignedIn expected at the
// end also shows that opening the authorize page announces nothing.
TEST_F(ClientOffline, OAuthSendsTheChallengeOfTheKeptVerifierAndTheLinkSignsIn) {
    BackendClient client(options());
    QList<AuthChangeEvent> events;
    QObject::connect(&client.auth(), &AuthClient::authStateChanged,
                     [&](AuthChangeEvent event) { events.append(event); });
    ASSERT_TRUE(runTask(client.auth().signInWithOAuth(
        OAuthProvider::Google, QStringLiteral("io.supabase.velmora://login-callback/"))));
    const QUrlQuery authorize(launched);
    EXPECT_EQ(launched.path(), QStringLiteral("/auth/v1/authorize"));
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("code_challenge_method")),
              QStringLiteral("s256"));
    // The verifier stays on the device and only its hash goes into the URL. Keeping it in the
    // secure store, rather than in the client, is what lets another client finish the sign-in.
    const QString verifier =
        store.read(QStringLiteral("velmora.auth.session-code-verifier")).value();
    // PKCE's S256 challenge is the URL-safe Base64 of the verifier's SHA-256 hash without padding.
    // The 32 bytes of the hash give 43 characters; with the trailing "=" there would be 44 and the
    // comparison would fail.
    const QByteArray challenge =
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("code_challenge")).toLatin1(), challenge);

    server.setHandler([](const RecordedRequest&) { return FakeReply{200, sessionJson("t1")}; });
    // A client restarted before the link arrives still finds the verifier.
    BackendClient restarted(options());
    QObject::connect(&restarted.auth(), &AuthClient::authStateChanged,
                     [&](AuthChangeEvent event) { events.append(event); });
    // This link has neither a code nor an error, so it is reported as not handled. It must also
    // leave the verifier in the store, because the next link still needs it.
    EXPECT_FALSE(runTask(restarted.auth().handleIncomingLink(
        QUrl(QStringLiteral("io.supabase.velmora://login-callback/?invitation=1&token=2")))));
    EXPECT_TRUE(runTask(restarted.auth().handleIncomingLink(
        QUrl(QStringLiteral("io.supabase.velmora://login-callback/?code=abc")))));
    const RecordedRequest& exchange = server.requests().last();
    EXPECT_EQ(exchange.target, "/auth/v1/token?grant_type=pkce");
    const QJsonObject body = QJsonDocument::fromJson(exchange.body).object();
    EXPECT_EQ(body.value(QStringLiteral("auth_code")).toString(), QStringLiteral("abc"));
    EXPECT_EQ(body.value(QStringLiteral("code_verifier")).toString(), verifier);
    EXPECT_EQ(events, QList<AuthChangeEvent>{AuthChangeEvent::SignedIn});
    EXPECT_EQ(restarted.auth().currentUser()->email, QStringLiteral("ama@example.org"));
    // The verifier serves a single exchange and is removed once that has succeeded.
    EXPECT_FALSE(store.read(QStringLiteral("velmora.auth.session-code-verifier")));

    // The server would still answer this exchange with a valid session, so the failure comes from
    // the verifier that is gone and not from the reply.
    try {
        runTask(restarted.auth().exchangeCodeForSession(QStringLiteral("again")));
        FAIL() << "no error";
    } catch (const AuthError& error) {
        EXPECT_EQ(error.variant(), AuthErrorVariant::PkceCodeExchange);
    }
}

TEST_F(ClientOffline, AnErrorLinkRaisesTheAuthError) {
    BackendClient client(options());
    try {
        // Here the error stands in the fragment, after the "#", and has to be found there as well
        // as in the query. Plus signs in the description are read as spaces. The code reported is
        // the more specific error_code, otp_expired, and not access_denied.
        runTask(client.auth().handleIncomingLink(QUrl(QStringLiteral(
            "io.supabase.velmora://login-callback/#error=access_denied&error_code=otp_expired"
            "&error_description=Email+link+is+invalid+or+has+expired"))));
        FAIL() << "no error";
    } catch (const AuthError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Email link is invalid or has expired"));
        EXPECT_EQ(error.code(), QStringLiteral("otp_expired"));
    }
}

TEST_F(ClientOffline, ImplicitFlowLinksCarryTheTokensInTheFragment) {
    server.setHandler([](const RecordedRequest&) {
        return FakeReply{200, R"({"id":"u2","email":"kofi@example.org"})"};
    });
    // The query holds a parameter of the application's own and the fragment holds the tokens, so
    // the two must be read separately. type=recovery makes the result a PasswordRecovery event
    // instead of an ordinary sign-in.
    const QUrl link(
        QStringLiteral("io.supabase.velmora://login-callback/?recover=1#access_token=a1"
                       "&refresh_token=r1&expires_in=3600&token_type=bearer&type=recovery"));
    ClientOptions o = options();
    o.auth.flow = AuthFlow::Implicit;
    // With detection off even a link full of tokens is left alone: the call returns false and
    // nothing is sent. Checking this first keeps the request list empty, so first() further down
    // is the second client's request.
    o.auth.detectSessionInLinks = false;
    BackendClient ignoring(o);
    EXPECT_FALSE(runTask(ignoring.auth().handleIncomingLink(link)));
    EXPECT_TRUE(server.requests().isEmpty());

    o.auth.detectSessionInLinks = true;
    BackendClient client(o);
    QList<AuthChangeEvent> events;
    QObject::connect(&client.auth(), &AuthClient::authStateChanged,
                     [&](AuthChangeEvent event) { events.append(event); });
    EXPECT_TRUE(runTask(client.auth().handleIncomingLink(link)));
    EXPECT_EQ(events, QList<AuthChangeEvent>{AuthChangeEvent::PasswordRecovery});
    // The link brings tokens but no user. The client therefore asks for the user with the new
    // access token, and currentUser() is filled from that answer.
    EXPECT_EQ(server.requests().first().target, "/auth/v1/user");
    EXPECT_EQ(server.requests().first().headers.value("authorization"), "Bearer a1");
    EXPECT_EQ(client.auth().currentUser()->email, QStringLiteral("kofi@example.org"));
}

// A link that brings an auth error back is an error on the auth-state stream, not a change.
TEST_F(ClientOffline, ALinkWithAnAuthErrorIsAnnouncedAsAFailure) {
    BackendClient client(options());
    QList<AuthChangeEvent> events;
    QStringList failures;
    QObject::connect(&client.auth(), &AuthClient::authStateChanged,
                     [&](AuthChangeEvent event) { events.append(event); });
    QObject::connect(&client.auth(), &AuthClient::authFailed,
                     [&](const QString& message) { failures.append(message); });
    // The error is in the query this time, not in the fragment. It reaches the application twice,
    // as an exception to the caller of handleIncomingLink and as one authFailed signal to
    // listeners.
    const QUrl refused(QStringLiteral("io.supabase.velmora://login-callback/?error=access_denied"
                                      "&error_code=403&error_description=Denied+by+user"));
    EXPECT_THROW(runTask(client.auth().handleIncomingLink(refused)), AuthError);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(QStringLiteral("Denied by user")))
        << failures.first().toStdString();
    // A link without an auth result is no failure.
    EXPECT_FALSE(runTask(client.auth().handleIncomingLink(
        QUrl(QStringLiteral("io.supabase.velmora://login-callback/?invitation=1")))));
    // The count is still one, so the harmless link added no failure. The two checks below show
    // that neither link changed the auth state or needed the server.
    EXPECT_EQ(failures.size(), 1);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ClientOffline, TheProcessWideClientExistsAfterInitialize) {
    answer(200, "[]");
    BackendClient* client = runTask(BackendClient::initialize(options()));
    EXPECT_TRUE(BackendClient::isInitialized());
    // The pointer handed back and instance() lead to the same object, so either can be used after
    // initialize.
    EXPECT_EQ(&BackendClient::instance(), client);
}

TEST_F(ClientOffline, AnExpiredStoredSessionIsRefreshedOnStart) {
    // The session must be in the store before start() runs, since that is where the client looks
    // for it. Its expiry lies ten seconds in the past, so it cannot be used without a refresh.
    store.write(QStringLiteral("velmora.auth.session"),
                QString::fromUtf8(sessionJson(QStringLiteral("old"), -10)));
    server.setHandler([](const RecordedRequest&) { return FakeReply{200, sessionJson("new")}; });
    BackendClient client(options());
    QList<AuthChangeEvent> events;
    // The listener is connected before start(), because both expected events are emitted while it
    // runs.
    QObject::connect(&client.auth(), &AuthClient::authStateChanged,
                     [&](AuthChangeEvent event) { events.append(event); });
    runTask(client.start());
    // The refresh comes before the initial session is announced, so a listener that reacts to
    // InitialSession already finds the new token and does not begin with an expired one.
    EXPECT_EQ(events, (QList<AuthChangeEvent>{AuthChangeEvent::TokenRefreshed,
                                              AuthChangeEvent::InitialSession}));
    ASSERT_TRUE(client.auth().currentSession());
    EXPECT_EQ(client.auth().currentSession()->accessToken, QStringLiteral("new"));
    // "refresh-old" can only come from the stored session, as the server hands out "refresh-new".
    const QJsonObject sent = QJsonDocument::fromJson(server.requests().first().body).object();
    EXPECT_EQ(sent.value(QStringLiteral("refresh_token")).toString(),
              QStringLiteral("refresh-old"));
    // The renewed session also replaces the old one in the store, so the next start does not
    // present the used refresh token again.
    EXPECT_TRUE(
        store.read(QStringLiteral("velmora.auth.session"))->contains(QStringLiteral("new")));

    answer(200, "[]");
    runTask(client.from(QStringLiteral("t")).select().execute());
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer new");
}

// Starts both reads before awaiting either, so both meet the session while it is about to expire.
// Awaiting the first before making the second would let the second find a session already renewed,
// and a shared refresh would go untested.
QCoro::Task<void> twoReads(BackendClient& client) {
    auto first = client.from(QStringLiteral("t")).select().execute();
    auto second = client.from(QStringLiteral("t")).select().execute();
    co_await std::move(first);
    co_await std::move(second);
}

TEST_F(ClientOffline, ASessionAboutToExpireIsRefreshedOnceBeforeTheNextRequests) {
    int refreshes = 0;
    // The password sign-in gives a session of 60 seconds, short enough to be renewed before use,
    // while a refreshed one gets the default 3600. Numbering the fresh tokens makes a second
    // refresh visible as "fresh2".
    server.setHandler([&](const RecordedRequest& request) {
        if (request.target == "/auth/v1/token?grant_type=password")
            return FakeReply{200, sessionJson(QStringLiteral("short"), 60)};
        if (request.target == "/auth/v1/token?grant_type=refresh_token")
            return FakeReply{200, sessionJson(QStringLiteral("fresh%1").arg(++refreshes))};
        return FakeReply{200, "[]"};
    });
    BackendClient client(options());
    runTask(client.auth().signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("pw")));
    runTask(twoReads(client));
    EXPECT_EQ(refreshes, 1);
    const QList<RecordedRequest>& sent = server.requests();
    // The four requests are the sign-in, one refresh and the two reads. The reads are therefore at
    // positions 2 and 3, and both must have waited for the refresh to carry its token.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[2].headers.value("authorization"), "Bearer fresh1");
    EXPECT_EQ(sent[3].headers.value("authorization"), "Bearer fresh1");
}

// A request refused for its token is sent once more with a renewed one, and only once: a renewed
// token refused as well fails the request as the backend answered; another refusal renews nothing.
TEST_F(ClientOffline, ARequestRefusedForItsTokenIsSentOnceMoreAfterOneRenewal) {
    // Holds the complete authorization header that the server refuses. The handler captures it by
    // reference, so changing it between the steps below changes the server's behaviour without a
    // new handler. An empty value refuses whatever token arrives.
    QByteArray refusedToken = "Bearer first";
    int renewals = 0;
    server.setHandler([&](const RecordedRequest& request) {
        if (request.target == "/auth/v1/token?grant_type=password")
            return FakeReply{200, sessionJson(QStringLiteral("first"))};
        if (request.target == "/auth/v1/token?grant_type=refresh_token")
            return FakeReply{200, sessionJson(QStringLiteral("renewed%1").arg(++renewals))};
        // This path is answered before the token is looked at, so its 401 has the same cause
        // whichever token is sent. The code 42501 means a missing permission, which a new token
        // would not cure.
        if (request.target.startsWith("/rest/v1/other"))
            return FakeReply{401, R"({"code":"42501","message":"permission denied"})"};
        if (refusedToken.isEmpty() || request.headers.value("authorization") == refusedToken)
            return FakeReply{401,
                             request.method == "HEAD"
                                 ? QByteArray()
                                 : QByteArray(R"({"code":"PGRST301","message":"JWT expired"})")};
        // One reply serves both kinds of request: a read takes the empty array, and a count takes
        // the total 0 from the Content-Range header.
        return FakeReply{
            200, "[]", {{"Content-Type", "application/json"}, {"Content-Range", "*/0"}}};
    });
    BackendClient client(options());
    runTask(client.auth().signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("pw")));
    // Lists what was sent from the given position on, with calls to the auth service shortened to
    // "renewal". One comparison then checks the number of requests, their order and the token of
    // each. The callers note the position before acting, so earlier requests stay out of the list.
    const auto authorizations = [&](qsizetype from) {
        QList<QByteArray> sent;
        for (qsizetype i = from; i < server.requests().size(); ++i)
            sent.append(server.requests().at(i).target.startsWith("/auth/")
                            ? QByteArray("renewal")
                            : server.requests().at(i).headers.value("authorization"));
        return sent;
    };

    // The sign-in has already been recorded, so counting starts behind it.
    qsizetype from = server.requests().size();
    EXPECT_TRUE(runTask(client.from(QStringLiteral("t")).select().execute()).isEmpty());
    EXPECT_EQ(authorizations(from),
              (QList<QByteArray>{"Bearer first", "renewal", "Bearer renewed1"}));

    // A count's answer carries no body: its 401 is the refusal of the token.
    refusedToken = "Bearer renewed1";
    from = server.requests().size();
    EXPECT_EQ(runTask(client.from(QStringLiteral("t")).select().count()), 0);
    EXPECT_EQ(authorizations(from),
              (QList<QByteArray>{"Bearer renewed1", "renewal", "Bearer renewed2"}));

    refusedToken.clear(); // every token refused
    from = server.requests().size();
    try {
        runTask(client.rpc(QStringLiteral("p")));
        ADD_FAILURE() << "a refused renewed token fails the request";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("PGRST301"));
    }
    // The request goes out with renewed2, is refused, and goes out again with renewed3. That is
    // refused too, and the list ends there: no second renewal and no third attempt.
    EXPECT_EQ(authorizations(from),
              (QList<QByteArray>{"Bearer renewed2", "renewal", "Bearer renewed3"}));

    // The client still holds renewed3 after the failed call and uses it here. A single entry in
    // the list means that the 401 led to neither a renewal nor a repeat.
    from = server.requests().size();
    EXPECT_THROW(runTask(client.from(QStringLiteral("other")).select().execute()), DatabaseError);
    EXPECT_EQ(authorizations(from), QList<QByteArray>{"Bearer renewed3"});
}

// A refused refresh at start is handled inside the client: start() completes without throwing. The
// session is dropped from memory and from the store, so a later start does not try the same dead
// refresh token again.
TEST_F(ClientOffline, ARefusedRefreshSignsOut) {
    store.write(QStringLiteral("velmora.auth.session"),
                QString::fromUtf8(sessionJson(QStringLiteral("old"), -10)));
    answer(400, R"({"code":400,"msg":"Invalid Refresh Token: Session expired"})");
    BackendClient client(options());
    runTask(client.start());
    EXPECT_FALSE(client.auth().currentSession());
    EXPECT_FALSE(store.read(QStringLiteral("velmora.auth.session")));
}

} // namespace
} // namespace velmora::backend
