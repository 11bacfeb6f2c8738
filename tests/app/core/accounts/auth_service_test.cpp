// The account service against the local backend: sign-out's order and its tolerance of a broken
// secure store, Google sign-in through the local consent page, and the school registration's
// refusal while signed out.
#include "app/core/accounts/auth_service.h"
#include "app/core/app/device_notification_service.h"
#include "app/core/assessment/marks_draft_service.h"
#include "app/core/routing/account_lookup.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"
#include "platform/storage/secure_store.h"
#include "tests/support/backend_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace velmora;
using app::accounts::AuthService;
using app::app::DeviceNotificationService;
using app::assessment::MarksDraftService;
using test::runTask;
using test::TestBackend;

namespace {

// A secure store that stops working on demand, as a locked or missing keyring does.
class BreakableStore : public storage::MemorySecureStore {
public:
    // Tests set this after signing in when they need a session first; until then the store behaves
    // like the memory store it derives from.
    bool broken = false;
    // This and the other overrides check the flag before they touch the stored data, so a broken
    // store fails on reading, writing, removing and listing alike and changes nothing.
    std::optional<QString> read(const QString& key) override {
        check();
        return MemorySecureStore::read(key);
    }
    void write(const QString& key, const QString& value) override {
        check();
        MemorySecureStore::write(key, value);
    }
    void remove(const QString& key) override {
        check();
        MemorySecureStore::remove(key);
    }
    QStringList keys() override {
        check();
        return MemorySecureStore::keys();
    }

private:
    void check() const {
        if (broken)
            throw storage::SecureStoreError("the keyring is locked");
    }
};

const QString alertsOff = QStringLiteral("Device alerts are off.");

// Puts the shared status into the "on" state directly. Without this, an "off" left by an earlier
// test could make a sign-out test pass although sign-out had done nothing.
void markAlertsOn() {
    DeviceNotificationService::instance().status().setValue(
        QStringLiteral("Device alerts are on."));
}

QString alertStatus() {
    return DeviceNotificationService::instance().status().value().toString();
}

// Counts the user's sessions in the database itself, which shows whether sign-out reached the
// server and did not merely clear the client. The result is also 0 if the row or its number is
// missing, so a test that relies on 0 gains from checking for 1 beforehand.
int sessionsOf(const QString& userId) {
    return TestBackend::get()
        .sql(
            QStringLiteral("SELECT count(*)::int AS n FROM auth.sessions WHERE user_id = $1::uuid"),
            {userId})
        .first()
        .toObject()
        .value(QStringLiteral("n"))
        .toInt();
}

struct SignedIn {
    QString userId;
    QString email;
};

// Creates an account under a fresh address and signs it in through the service under test. The id
// is returned because draft keys and session counts are both tied to it.
SignedIn signInNewUser(backend::BackendClient& client) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("signout"));
    const QString userId = TestBackend::get().createUser(email, QStringLiteral("secret-123"));
    runTask(AuthService(client).signIn(email, QStringLiteral("secret-123")));
    return {userId, email};
}

} // namespace

TEST(AuthServiceSignOut, ClearsOnlyTheUsersDraftsTurnsAlertsOffThenEndsTheSession) {
    storage::MemorySecureStore store;
    backend::BackendClient& client = test::useTestBackend(&store);
    const SignedIn user = signInNewUser(client);
    // The user has two drafts with different key parts, and the other person's draft shares "s1"
    // and "p1" with the first. Just the user id can tell them apart, so a clean-up that ignored it
    // would show.
    store.write(MarksDraftService::key(user.userId, "s1", "p1"), QStringLiteral("{}"));
    store.write(MarksDraftService::key(user.userId, "s2", "p2"), QStringLiteral("{}"));
    const QString otherDraft = MarksDraftService::key(QStringLiteral("someone-else"), "s1", "p1");
    store.write(otherDraft, QStringLiteral("{}"));
    // Confirms the starting point, so that the count of 0 at the end means a session was really
    // ended.
    ASSERT_EQ(sessionsOf(user.userId), 1);
    markAlertsOn();
    // What had happened when the alerts went off: the drafts were gone, the session was not.
    bool draftsGoneFirst = false;
    bool sessionStillThere = false;
    // The slot runs directly while the status is changing, in the middle of signOut(), and so
    // records the state at that moment. Checks made after signOut() returns could not reveal the
    // order of the steps.
    const QMetaObject::Connection watch = QObject::connect(
        &DeviceNotificationService::instance().status(), &app::ValueNotifier::changed, [&] {
            draftsGoneFirst = store.keysWithPrefix("velmora_marks_" + user.userId).isEmpty();
            sessionStillThere = client.auth().currentSession().has_value();
        });

    runTask(AuthService(client).signOut());
    // The slot refers to local variables, while the notifier belongs to a process-wide service
    // that outlives this test. The connection must be cut before those variables go away.
    QObject::disconnect(watch);
    EXPECT_TRUE(draftsGoneFirst);
    EXPECT_TRUE(sessionStillThere);

    // The search covers the drafts of all users, so this proves both that the user's two are gone
    // and that the other one was kept.
    EXPECT_EQ(store.keysWithPrefix(QStringLiteral("velmora_marks_")), QStringList{otherDraft});
    EXPECT_EQ(alertStatus(), alertsOff);
    EXPECT_FALSE(client.auth().currentSession().has_value());
    EXPECT_EQ(sessionsOf(user.userId), 0);
}

TEST(AuthServiceSignOut, ABrokenSecureStoreNeverBlocksIt) {
    BreakableStore store;
    backend::BackendClient& client = test::useTestBackend(&store);
    const SignedIn user = signInNewUser(client);
    markAlertsOn();
    // The store fails from here on, after sign-in has finished with it. The draft clean-up then
    // throws inside signOut(), which must still turn alerts off and end the session on both client
    // and server.
    store.broken = true;

    runTask(AuthService(client).signOut());

    EXPECT_EQ(alertStatus(), alertsOff);
    EXPECT_FALSE(client.auth().currentSession().has_value());
    EXPECT_EQ(sessionsOf(user.userId), 0);
}

TEST(AuthServiceSignOut, WithNobodySignedInStillTurnsAlertsOff) {
    BreakableStore store;
    backend::BackendClient& client = test::useTestBackend(&store);
    store.broken = true; // the draft clean-up would fail if it ran
    markAlertsOn();
    // There is no user whose drafts could be cleared, so the failing store must not matter, and an
    // exception leaving runTask() would fail the test.
    runTask(AuthService(client).signOut());
    EXPECT_EQ(alertStatus(), alertsOff);
    EXPECT_FALSE(client.auth().currentSession().has_value());
}

TEST(AuthServiceGoogle, CompletesThePkceFlowThroughTheLocalConsentPage) {
    QList<QUrl> opened;
    // Stands in for the browser: it records the address and reports that the launch succeeded.
    backend::BackendClient& client = test::useTestBackend(nullptr, [&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // The result is false because opening the browser does not sign anyone in yet. The session
    // comes later, when the callback link is handled.
    EXPECT_FALSE(runTask(AuthService(client).signInWithGoogle()));
    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery asked(opened.first());
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
              QStringLiteral("io.supabase.velmora://login-callback/"));
    EXPECT_FALSE(client.auth().currentSession().has_value());

    // The browser shows the consent page; the user enters the Google address and continues.
    const QString email = TestBackend::uniqueEmail(QStringLiteral("google"));
    QUrlQuery form;
    // The form repeats the challenge from the opened address. In PKCE the client that began the
    // flow holds the matching verifier, so the code can be exchanged by that same client alone.
    for (const char* key : {"redirect_to", "code_challenge", "code_challenge_method"})
        form.addQueryItem(QString::fromLatin1(key),
                          asked.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded));
    form.addQueryItem(QStringLiteral("email"), email);
    QUrl consent = opened.first();
    // The query is dropped because its values now travel in the body of the POST.
    consent.setQuery(QString());
    const QUrl back =
        test::redirectTarget(consent, "POST", form.toString(QUrl::FullyEncoded).toUtf8());
    // Stops here if the consent page answered with something other than the application's own
    // link, and prints what came back.
    ASSERT_EQ(back.scheme(), QStringLiteral("io.supabase.velmora"))
        << back.toString().toStdString();
    ASSERT_TRUE(QUrlQuery(back).hasQueryItem(QStringLiteral("code")));

    // Handling the link exchanges its code for a session, which is why the session checks come
    // after it.
    EXPECT_TRUE(runTask(client.auth().handleIncomingLink(back)));
    ASSERT_TRUE(client.auth().currentSession().has_value());
    // The session reports the address in lower case, whatever capitals the generated one has.
    EXPECT_EQ(client.auth().currentSession()->user.email, email.toLower());
}

TEST(AuthServiceGoogle, ALauncherThatFailsIsReported) {
    backend::BackendClient& client =
        test::useTestBackend(nullptr, [](const QUrl&) { return false; });
    try {
        runTask(AuthService(client).signInWithGoogle());
        FAIL() << "no error";
    } catch (const velmora::FormatError& error) {
        EXPECT_EQ(error.message(), AuthService::browserFailedMessage());
    }
}

TEST(AuthServiceRegisterSchool, RefusesWhileSignedOutWithoutSendingAnything) {
    // Any request would fail with a network error; the refusal comes first.
    backend::BackendClient& client = test::useBackendAt(test::unreachableBackend());
    try {
        runTask(AuthService(client).registerSchool(
            {"Hill", "HILL", "Ashanti", "Kumasi", "", "0241234567", "Ama"}));
        FAIL() << "no error";
    } catch (const velmora::AuthError& error) {
        EXPECT_EQ(error.message(), AuthService::notSignedInMessage());
    }
}

TEST(AuthServiceUpdatePassword, WithoutASessionFailsWithTheSessionMissingError) {
    // No request can succeed at this address. Getting SessionMissing and not a network error shows
    // that the missing session is noticed before anything is sent.
    backend::BackendClient& client = test::useBackendAt(test::unreachableBackend());
    try {
        runTask(AuthService(client).updatePassword(QStringLiteral("brand-new-1")));
        FAIL() << "no error";
    } catch (const velmora::AuthError& error) {
        EXPECT_EQ(error.variant(), velmora::AuthErrorVariant::SessionMissing);
    }
}
