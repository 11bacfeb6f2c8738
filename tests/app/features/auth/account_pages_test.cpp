// The account pages on their own: what they check before sending, what they send, how they
// behave while a request runs and how they word a backend that cannot be reached.
#include "app/core/accounts/auth_service.h"
#include "app/core/app/recovery_link_service.h"
#include "app/features/auth/forgot_password_page.h"
#include "app/features/auth/login_page.h"
#include "app/features/auth/register_page.h"
#include "app/features/auth/reset_password_page.h"
#include "app/features/auth/school_setup_page.h"
#include "tests/support/backend_session.h"
#include "tests/support/local_http_server.h"
#include "tests/support/page_helpers.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>

using namespace velmora;
using test::buttonShowing;
using test::clickText;
using test::showsText;
using test::typeInto;
using test::waitUntil;

namespace {

// The local server without a handler: it takes requests and never answers, so a request stays
// in flight.
class SilentServer {
public:
    // Each test passes this address to useBackendAt before it opens a page, so the page's requests
    // end up here.
    QUrl url() const { return m_http.url(); }
    // The JSON body of the first request, once it has fully arrived.
    QJsonObject firstBody() {
        // The click only starts the request, and the server records it some time later, hence the
        // wait before the first entry is read.
        waitUntil([this] { return !m_http.requests().isEmpty(); });
        return QJsonDocument::fromJson(m_http.requests().first().body).object();
    }
    // Puts the request line together again from the recorded method and target. It doesn't wait,
    // so call firstBody() first, which returns once a request has been recorded.
    QByteArray firstRequestLine() const {
        const test::RecordedRequest& first = m_http.requests().first();
        return first.method + ' ' + first.target + " HTTP/1.1";
    }
    // Zero connections is a stricter result than zero requests: the page has not even begun to
    // talk to the backend.
    int connections() const { return m_http.connections(); }
    // How many requests began with this method and target.
    qsizetype sent(const QByteArray& requestLine) const {
        return std::count_if(
            m_http.requests().begin(), m_http.requests().end(),
            [&requestLine](const test::RecordedRequest& request) {
                // A prefix match, so a target with a query still counts: "POST /auth/v1/token"
                // also matches "POST /auth/v1/token?a=b".
                return (request.method + ' ' + request.target).startsWith(requestLine);
            });
    }

private:
    test::LocalHttpServer m_http;
};

// Builds pages that have a default constructor; ResetPasswordPage takes an argument, so its tests
// repeat these steps by hand. The backend must be set with useBackendAt before this call, as the
// tests here do. The default width of 700 keeps RegisterPage below the 900 pixels at which it
// changes its layout.
template <typename Page> std::unique_ptr<Page> showPage(int width = 700, int height = 900) {
    auto page = std::make_unique<Page>();
    page->resize(width, height);
    page->show();
    return page;
}

// Compared with errorText() as a whole, so the heading, the dash and the advice after it must
// match to the letter.
const QString connectionProblem =
    QStringLiteral("Connection problem — Please check your internet connection and try again.");

} // namespace

// The server never answers, so the page stays busy for the whole test and its locked state can be
// checked without racing a reply.
TEST(LoginPage, SendsTheTrimmedEmailAndThePasswordAsTypedAndLocksOnlyTheRequestButtons) {
    SilentServer server;
    test::useBackendAt(server.url());
    auto page = showPage<app::LoginPage>();
    // The spaces around the address must be gone in the request, while those around and inside the
    // password must arrive, since they can be part of it.
    typeInto(page.get(), QStringLiteral("Email address"), QStringLiteral("  head@school.gh  "));
    typeInto(page.get(), QStringLiteral("Password"), QStringLiteral(" pass word "));
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Sign in")));

    // Checked straight after the click with no wait: the page must already count as busy then, or
    // a quick second press could get through.
    ASSERT_TRUE(page->isBusy());
    // The button is looked up by its busy label, so this line also proves that the label has
    // changed.
    EXPECT_FALSE(buttonShowing(page.get(), QStringLiteral("Signing in…"))->isEnabled());
    EXPECT_FALSE(buttonShowing(page.get(), QStringLiteral("Continue with Google"))->isEnabled());
    EXPECT_FALSE(buttonShowing(page.get(), QStringLiteral("Forgot password?"))->isEnabled());
    // These two stay enabled during a sign-in: the page locks the buttons that start a request,
    // not the ways to other pages.
    EXPECT_TRUE(buttonShowing(page.get(), QStringLiteral("Parent & learner portal"))->isEnabled());
    EXPECT_TRUE(buttonShowing(page.get(), QStringLiteral("Register a school"))->isEnabled());

    const QJsonObject body = server.firstBody();
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), QStringLiteral("head@school.gh"));
    EXPECT_EQ(body.value(QStringLiteral("password")).toString(), QStringLiteral(" pass word "));

    // Enter in the password field while the first sign-in runs starts no second one.
    QTest::keyClick(test::fieldLabelled(page.get(), QStringLiteral("Password")), Qt::Key_Return);
    // Something that must not happen can't be waited for, so the test gives a second request a
    // fixed 200 ms to turn up.
    QTest::qWait(200);
    // Both counts are needed: one HTTP connection can carry several requests, so a single
    // connection alone would not rule out a second sign-in.
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.sent("POST /auth/v1/token"), 1);
}

// The sign-in form has no check of its own for empty fields; unlike registration, it sends them
// and leaves the refusal to the backend.
TEST(LoginPage, EmptyFieldsAreSentAsTheyAre) {
    SilentServer server;
    test::useBackendAt(server.url());
    auto page = showPage<app::LoginPage>();
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Sign in")));
    const QJsonObject body = server.firstBody();
    // The default "absent" tells a missing key from an empty value. A plain toString() gives an
    // empty string for both, and the test would pass even if the page left the key out.
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(QStringLiteral("absent")), QString());
    EXPECT_EQ(body.value(QStringLiteral("password")).toString(QStringLiteral("absent")), QString());
}

TEST(LoginPage, BackendDownShowsTheConnectionSentenceAndKeepsTheEntries) {
    test::useBackendAt(test::unreachableBackend());
    auto page = showPage<app::LoginPage>();
    typeInto(page.get(), QStringLiteral("Email address"), QStringLiteral("head@school.gh"));
    typeInto(page.get(), QStringLiteral("Password"), QStringLiteral("secret-123"));
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Sign in")));
    // The failure arrives later through the event loop, and the error text is read only once the
    // page is idle again.
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->errorText(), connectionProblem);
    // errorText() is what the page reports about itself; this line checks that the user can also
    // see the sentence on the screen.
    EXPECT_TRUE(showsText(page.get(), connectionProblem));
    // The address must survive the failure so that the user can try again without typing it anew.
    EXPECT_EQ(test::fieldLabelled(page.get(), QStringLiteral("Email address"))->text(),
              QStringLiteral("head@school.gh"));
    // Finding the button under "Sign in" shows that the busy label is gone as well as the lock.
    EXPECT_TRUE(buttonShowing(page.get(), QStringLiteral("Sign in"))->isEnabled());
}

TEST(LoginPage, GoogleOpensTheBrowserWithTheAppLinkAndReturnsToIdle) {
    QList<QUrl> opened;
    // The last argument stands in for the system browser: it records the address and returns true,
    // meaning that it opened. With the backend unreachable, the test also shows that this step
    // needs no reply from it.
    test::useBackendAt(test::unreachableBackend(), QStringLiteral("test-key"), nullptr,
                       [&](const QUrl& url) {
                           opened.append(url);
                           return true;
                       });
    auto page = showPage<app::LoginPage>();
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Continue with Google")));
    // The page goes idle once the browser has been opened; it doesn't stay locked until the user
    // comes back, who may simply close the browser.
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery query(opened.first());
    EXPECT_EQ(opened.first().path(), QStringLiteral("/auth/v1/authorize"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
    // FullyDecoded undoes the percent-encoding of the link inside the query, so it can be compared
    // with its plain form.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
              QStringLiteral("io.supabase.velmora://login-callback/"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")),
              QStringLiteral("s256"));
    // The challenge is derived from a random verifier and differs between sign-ins, so only its
    // presence can be checked.
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("code_challenge")).isEmpty());
    EXPECT_EQ(page->errorText(), QString());
    EXPECT_TRUE(buttonShowing(page.get(), QStringLiteral("Continue with Google"))->isEnabled());
}

TEST(LoginPage, ABrowserThatCannotOpenIsReported) {
    // Returning false plays a system that could not open a browser. The page must then go idle and
    // show the service's own message.
    test::useBackendAt(test::unreachableBackend(), QStringLiteral("test-key"), nullptr,
                       [](const QUrl&) { return false; });
    auto page = showPage<app::LoginPage>();
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Continue with Google")));
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->errorText(), app::accounts::AuthService::browserFailedMessage());
}

TEST(RegisterPage, ChecksEveryFieldBeforeSendingAnything) {
    SilentServer server;
    test::useBackendAt(server.url());
    auto page = showPage<app::RegisterPage>();
    // One press on the empty form must bring up all three messages together, not just the first
    // one.
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Create account")));
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Enter your email address.")));
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Enter a password.")));
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Confirm your password.")));

    // Each entry breaks one rule: "head@school" has an at sign but no dot in its domain, and
    // "1234567" is one character short of the 8 required.
    typeInto(page.get(), QStringLiteral("Administrator email"), QStringLiteral("head@school"));
    typeInto(page.get(), QStringLiteral("Password"), QStringLiteral("1234567"));
    // Differs from the password only by the space at its end, so the mismatch appears only if the
    // two are compared without trimming.
    typeInto(page.get(), QStringLiteral("Confirm password"), QStringLiteral("1234567 "));
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Create account")));
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Enter a valid email address.")));
    EXPECT_TRUE(
        showsText(page.get(), QStringLiteral("Password must contain at least 8 characters.")));
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Passwords do not match.")));
    // Leaves time for a connection that a wrongly accepted form would open; without the pause the
    // count below could be read too early.
    QTest::qWait(100);
    EXPECT_EQ(server.connections(), 0);
}

// The auth service keeps at most 72 bytes of a password: the page says so under the field, in the
// service's words, before anything is sent. 40 letters "ɛ" are 80 bytes.
TEST(RegisterPage, RefusesAPasswordOverSeventyTwoBytesBeforeSending) {
    SilentServer server;
    test::useBackendAt(server.url());
    auto page = showPage<app::RegisterPage>();
    // 40 characters are more than the minimum of 8 and fewer than 72, so a limit that counted
    // characters would let this password through. Only counting its UTF-8 bytes, 80, refuses it.
    const QString password = QString(40, QChar(0x025B));
    typeInto(page.get(), QStringLiteral("Administrator email"), QStringLiteral("head@school.gh"));
    typeInto(page.get(), QStringLiteral("Password"), password);
    typeInto(page.get(), QStringLiteral("Confirm password"), password);
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Create account")));
    EXPECT_TRUE(showsText(
        page.get(),
        QStringLiteral(
            "Password should be at most 72 bytes (accented letters count as two or more).")));
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(server.connections(), 0);
}

TEST(RegisterPage, SendsTheTrimmedEmailOnceAndLocksTheFormWhileBusy) {
    SilentServer server;
    test::useBackendAt(server.url());
    auto page = showPage<app::RegisterPage>();
    typeInto(page.get(), QStringLiteral("Administrator email"),
             QStringLiteral("  head@school.gh "));
    // The space inside is deliberate: the body checked below must carry the password exactly as
    // typed.
    typeInto(page.get(), QStringLiteral("Password"), QStringLiteral("pass 1234"));
    typeInto(page.get(), QStringLiteral("Confirm password"), QStringLiteral("pass 1234"));
    // Return where the user typed last.
    test::clickWidget(test::fieldLabelled(page.get(), QStringLiteral("Confirm password")));
    QTest::keyClick(test::fieldLabelled(page.get(), QStringLiteral("Confirm password")),
                    Qt::Key_Return);
    ASSERT_TRUE(page->isBusy());
    const QJsonObject body = server.firstBody();
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), QStringLiteral("head@school.gh"));
    EXPECT_EQ(body.value(QStringLiteral("password")).toString(), QStringLiteral("pass 1234"));
    // The sign-up holds no additional "data" object, and its address, checked next, no redirect
    // link.
    EXPECT_FALSE(body.contains(QStringLiteral("data")));
    EXPECT_FALSE(server.firstRequestLine().contains("redirect_to"));
    // Registration locks its fields as well while it runs, whereas the sign-in page locks only the
    // buttons that send requests.
    EXPECT_FALSE(test::fieldLabelled(page.get(), QStringLiteral("Password"))->isEnabled());
    EXPECT_FALSE(buttonShowing(page.get(), QStringLiteral("Sign in"))->isEnabled());
    EXPECT_EQ(
        buttonShowing(page.get(), QStringLiteral("Already have an account? Sign in"))->isEnabled(),
        false);

    // A second Return while the first sign-up is in flight must not send another; the count after
    // the pause has to stay at 1.
    QTest::keyClick(test::fieldLabelled(page.get(), QStringLiteral("Confirm password")),
                    Qt::Key_Return);
    QTest::qWait(200);
    EXPECT_EQ(server.sent("POST /auth/v1/signup"), 1);
}

// A refusal speaks of what a field held: once the user changes that field, it goes, whether the
// auth service said it or the form's own check; a change of another field leaves it standing.
TEST(RegisterPage, ARefusalGoesWhenTheFieldItSpeaksOfChanges) {
    const struct {
        // Pasted into the JSON reply without escaping, so a new case must not contain quotation
        // marks or backslashes.
        QByteArray said; // by the auth service
        // The page's own wording for that refusal, which differs from what the service said.
        QString shown;
        QString otherField;
        QString itsField;
    } cases[] = {
        {"Invalid email address", QStringLiteral("Please enter a valid email address."),
         QStringLiteral("Password"), QStringLiteral("Administrator email")},
        {"Password should be at least 8 characters.",
         QStringLiteral("Please choose a stronger password."),
         QStringLiteral("Administrator email"), QStringLiteral("Password")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // A new server and a new page for each case, so no message from the case before can be
        // mistaken for this one.
        test::LocalHttpServer server;
        // Capturing c by reference is sound because it names an element of cases, which outlives
        // the server.
        server.setHandler([&c](const test::RecordedRequest&) {
            return test::FakeReply{422, "{\"code\":422,\"msg\":\"" + c.said + "\"}"};
        });
        test::useBackendAt(server.url());
        auto page = showPage<app::RegisterPage>();
        // These entries pass the form's own checks: a full address and 9 characters twice. The
        // refusal can therefore come only from the server's 422 reply.
        typeInto(page.get(), QStringLiteral("Administrator email"), QStringLiteral("head@x.gh"));
        typeInto(page.get(), QStringLiteral("Password"), QStringLiteral("pass 1234"));
        typeInto(page.get(), QStringLiteral("Confirm password"), QStringLiteral("pass 1234"));
        ASSERT_TRUE(clickText(page.get(), QStringLiteral("Create account")));
        ASSERT_TRUE(waitUntil([&] { return showsText(page.get(), c.shown); }));
        // The fields are locked while the page is busy, so keys typed before it is idle would
        // change nothing.
        ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));

        // The other field has to change first: once the field concerned has been edited the
        // message is gone, and there would be nothing left to prove.
        QTest::keyClicks(test::fieldLabelled(page.get(), c.otherField), QStringLiteral("9"));
        EXPECT_TRUE(showsText(page.get(), c.shown)) << "gone with a change of another field";
        QTest::keyClicks(test::fieldLabelled(page.get(), c.itsField), QStringLiteral("9"));
        EXPECT_FALSE(showsText(page.get(), c.shown)) << "stayed after its field changed";
    }

    // The form's own refusals, each under its field.
    SilentServer server;
    test::useBackendAt(server.url());
    auto page = showPage<app::RegisterPage>();
    // Two rules are broken at once, the address without a dot and a confirmation one character
    // short, so two messages stand under different fields.
    typeInto(page.get(), QStringLiteral("Administrator email"), QStringLiteral("head@school"));
    typeInto(page.get(), QStringLiteral("Password"), QStringLiteral("pass 1234"));
    typeInto(page.get(), QStringLiteral("Confirm password"), QStringLiteral("pass 123"));
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Create account")));
    ASSERT_TRUE(showsText(page.get(), QStringLiteral("Enter a valid email address.")));
    QTest::keyClicks(test::fieldLabelled(page.get(), QStringLiteral("Administrator email")),
                     QStringLiteral(".gh"));
    EXPECT_FALSE(showsText(page.get(), QStringLiteral("Enter a valid email address.")));
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Passwords do not match.")));
}

TEST(RegisterPage, SwitchesToTwoColumnsAtNineHundredPixels) {
    test::useBackendAt(test::unreachableBackend());
    // One pixel below the switch. The later resize to 900 leaves the height alone, so the width is
    // the only cause of the change.
    auto page = showPage<app::RegisterPage>(899, 900);
    const QString narrowTitle = QStringLiteral("Create your Velmora account");
    const QString wideTitle = QStringLiteral("Start managing your school with Velmora.");
    // Waits for one title to show and the other to be hidden, so a state with both on the screen
    // doesn't pass.
    EXPECT_TRUE(waitUntil(
        [&] { return showsText(page.get(), narrowTitle) && !showsText(page.get(), wideTitle); }));
    EXPECT_FALSE(page->isWideLayout());
    page->resize(900, 900);
    EXPECT_TRUE(waitUntil(
        [&] { return showsText(page.get(), wideTitle) && !showsText(page.get(), narrowTitle); }));
    EXPECT_TRUE(page->isWideLayout());
}

TEST(RegisterPage, EyeButtonsShowEachPasswordOnItsOwn) {
    test::useBackendAt(test::unreachableBackend());
    auto page = showPage<app::RegisterPage>();
    QLineEdit* password = test::fieldLabelled(page.get(), QStringLiteral("Password"));
    QLineEdit* confirmation = test::fieldLabelled(page.get(), QStringLiteral("Confirm password"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirmation->echoMode(), QLineEdit::Password);
    // The eye is taken to be the last action of the field; an action added behind it would make
    // this line pick the wrong one.
    QAction* eye = password->actions().last();
    EXPECT_EQ(eye->toolTip(), QStringLiteral("Show password"));
    eye->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    // Showing the password must leave the confirmation hidden, as each field has its own eye.
    EXPECT_EQ(confirmation->echoMode(), QLineEdit::Password);
    EXPECT_EQ(eye->toolTip(), QStringLiteral("Hide password"));
}

TEST(ForgotPasswordPage, RefusesAddressesWithoutAnAtSignBeforeSending) {
    SilentServer server;
    test::useBackendAt(server.url());
    auto page = showPage<app::ForgotPasswordPage>();
    // An address of spaces alone is treated like one without an at sign, because the text is
    // trimmed before it is checked.
    for (const QString& address : {QStringLiteral("   "), QStringLiteral("head.school.gh")}) {
        typeInto(page.get(), QStringLiteral("Email address"), address);
        ASSERT_TRUE(clickText(page.get(), QStringLiteral("Send reset link")));
        EXPECT_EQ(page->errorText(), QStringLiteral("Enter a valid email address."));
    }
    QTest::qWait(100);
    EXPECT_EQ(server.connections(), 0);

    // This page asks for less than registration does: "head@school", without a dot, is refused
    // there but sent from here.
    typeInto(page.get(), QStringLiteral("Email address"), QStringLiteral(" head@school "));
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Send reset link")));
    EXPECT_FALSE(buttonShowing(page.get(), QStringLiteral("Sending…"))->isEnabled());
    EXPECT_EQ(server.firstBody().value(QStringLiteral("email")).toString(),
              QStringLiteral("head@school"));
    // The request line is method, target and version with spaces between, so part 1 is the target,
    // whose query holds the link. firstBody() above has already waited for the request.
    const QUrlQuery query(QUrl(QString::fromLatin1(server.firstRequestLine().split(' ').at(1))));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
              QStringLiteral("io.supabase.velmora://login-callback/?recover=1"));
}

TEST(ResetPasswordPage, ChecksLengthThenConfirmationAsTyped) {
    SilentServer server;
    test::useBackendAt(server.url());
    // Built by hand because showPage can't pass the constructor argument.
    auto page = std::make_unique<app::ResetPasswordPage>(std::nullopt);
    page->resize(700, 800);
    page->show();
    // Both entries are equal, so their length of 7 is the only thing wrong.
    typeInto(page.get(), QStringLiteral("New password"), QStringLiteral("1234567"));
    typeInto(page.get(), QStringLiteral("Confirm new password"), QStringLiteral("1234567"));
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Update password")));
    EXPECT_EQ(page->errorText(), QStringLiteral("Password must be at least 8 characters."));
    // Exactly 8 characters now pass the length check. The confirmation has a space at its end, so
    // the error must change to the mismatch.
    typeInto(page.get(), QStringLiteral("New password"), QStringLiteral("12345678"));
    typeInto(page.get(), QStringLiteral("Confirm new password"), QStringLiteral("12345678 "));
    test::clickWidget(test::fieldLabelled(page.get(), QStringLiteral("Confirm new password")));
    QTest::keyClick(test::fieldLabelled(page.get(), QStringLiteral("Confirm new password")),
                    Qt::Key_Return);
    EXPECT_EQ(page->errorText(), QStringLiteral("Passwords do not match."));
    EXPECT_EQ(server.connections(), 0);
}

TEST(ResetPasswordPage, WithoutARecoverySessionTheLinkStaysCapturedForAnotherTry) {
    // The captured link is kept in static state that outlives a page and a test, so the test
    // clears it before it starts and again at the end.
    app::app::RecoveryLinkService::reset();
    app::app::RecoveryLinkService::capture(
        QUrl(QStringLiteral("io.supabase.velmora://login-callback/?recover=1")));
    test::useBackendAt(test::unreachableBackend());
    auto page = std::make_unique<app::ResetPasswordPage>(std::nullopt);
    page->resize(700, 800);
    page->show();
    typeInto(page.get(), QStringLiteral("New password"), QStringLiteral("brand-new-1"));
    typeInto(page.get(), QStringLiteral("Confirm new password"), QStringLiteral("brand-new-1"));
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Update password")));
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    // The backend is unreachable, yet the page speaks of the session and not of the connection:
    // the missing session is noticed first.
    EXPECT_EQ(page->errorText(),
              QStringLiteral("Session expired — Please sign in again to continue."));
    // A failed try must not use up the link, or the user could not continue the recovery.
    EXPECT_TRUE(app::app::RecoveryLinkService::hasPendingRecovery());
    app::app::RecoveryLinkService::reset();
}

TEST(SchoolSetupPage, ShowsEachFieldsRuleUnderItAndSendsNothing) {
    SilentServer server;
    test::useBackendAt(server.url());
    auto page = showPage<app::SchoolSetupPage>();
    // Spaces alone count as empty, which makes the name one of the four fields counted below.
    typeInto(page.get(), QStringLiteral("School name"), QStringLiteral("   "));
    // Two characters, one short of the minimum of 3.
    typeInto(page.get(), QStringLiteral("School code (unique)"), QStringLiteral("AB"));
    // Nine digits; the next test uses ten, "024 123 4567", and gets past this check.
    typeInto(page.get(), QStringLiteral("School / administrator phone"),
             QStringLiteral("024-123-456"));
    // An optional field may stay empty, but once something is typed in it, it has to be a valid
    // address.
    typeInto(page.get(), QStringLiteral("School email (optional)"), QStringLiteral("office"));
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Create school")));
    // Name, administrator, region and district are empty.
    EXPECT_EQ(test::findWidgetsByText(page.get(), QStringLiteral("Please enter this information."))
                  .size(),
              4);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Use 3–30 letters, numbers, hyphens or "
                                                     "underscores.")));
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Please enter a valid phone number.")));
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Please enter a valid email.")));
    QTest::qWait(100);
    EXPECT_EQ(server.connections(), 0);
}

TEST(SchoolSetupPage, ASignedOutAccountIsToldBeforeAnythingIsSent) {
    SilentServer server;
    test::useBackendAt(server.url());
    auto page = showPage<app::SchoolSetupPage>();
    // Every required entry is valid and the optional email stays empty, so the form's own rules
    // pass and only the missing sign-in can stop it.
    typeInto(page.get(), QStringLiteral("School name"), QStringLiteral("Hill School"));
    typeInto(page.get(), QStringLiteral("School code (unique)"), QStringLiteral("hill"));
    typeInto(page.get(), QStringLiteral("Administrator name"), QStringLiteral("Ama Mensah"));
    typeInto(page.get(), QStringLiteral("School / administrator phone"),
             QStringLiteral("024 123 4567"));
    typeInto(page.get(), QStringLiteral("Region"), QStringLiteral("Ashanti"));
    typeInto(page.get(), QStringLiteral("District"), QStringLiteral("Kumasi"));
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Create school")));
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->errorText(), QStringLiteral("Authentication problem — Please try again."));
    // The refusal comes from the page's side: no connection was made to ask the backend who is
    // signed in.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(test::fieldLabelled(page.get(), QStringLiteral("School code (unique)"))->text(),
              QStringLiteral("hill"));
}

// Return in any field of an account form presses its main action, as a user who has typed the
// last field expects (the school's set-up form was one where it did nothing).
TEST(AccountForms, ReturnInAnyFieldPressesTheMainAction) {
    SilentServer server;
    test::useBackendAt(server.url());
    const struct {
        const char* form;
        // Returns the base type so that one table can hold five different pages; each unique_ptr
        // converts to it.
        std::function<std::unique_ptr<QWidget>()> open;
        const char* action;
    } forms[] = {
        {"sign-in", [] { return showPage<app::LoginPage>(); }, "Sign in"},
        {"registration", [] { return showPage<app::RegisterPage>(); }, "Create account"},
        {"password recovery", [] { return showPage<app::ForgotPasswordPage>(); },
         "Send reset link"},
        {"new password",
         [] {
             auto page = std::make_unique<app::ResetPasswordPage>(std::nullopt);
             page->resize(700, 900);
             page->show();
             return page;
         },
         "Update password"},
        {"school set-up", [] { return showPage<app::SchoolSetupPage>(); }, "Create school"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.form);
        // Each field on a form opened afresh: a press makes the form busy.
        const std::unique_ptr<QWidget> first = form.open();
        // Keeps names rather than pointers, since each field is looked up again on a new page.
        QStringList fields;
        for (QLineEdit* field : first->findChildren<QLineEdit*>()) {
            // A hidden or locked field can't take a Return from a user, so it is left out.
            if (field->isVisible() && field->isEnabled())
                fields.append(field->accessibleName());
        }
        // Without this check a form that yields no fields would pass, because the loop below would
        // never run.
        ASSERT_FALSE(fields.isEmpty());
        for (const QString& name : fields) {
            const std::unique_ptr<QWidget> page = form.open();
            QPushButton* action = buttonShowing(page.get(), QString::fromUtf8(form.action));
            ASSERT_NE(action, nullptr);
            // The spy has to exist before the key is pressed, as it records only the clicks that
            // come after it.
            QSignalSpy pressed(action, &QPushButton::clicked);
            // Finds the field by the accessible name collected above, so that name must also work
            // as the label fieldLabelled looks for.
            QLineEdit* field = test::fieldLabelled(page.get(), name);
            ASSERT_NE(field, nullptr) << name.toStdString();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            // Exactly one: 0 means that Return did nothing, 2 that it pressed the button twice.
            // The form is still unfilled, so the click is counted whether or not the page then
            // accepts the entries.
            EXPECT_EQ(pressed.count(), 1) << "Return in " << name.toStdString();
        }
    }
}
