// The invitation link's page against a stand-in invitation service: what it shows for each
// answer of the link's check, what it sends, and the Google sign-in it starts.
#include "app/features/auth/teacher_invitation_page.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "tests/support/backend_session.h"
#include "tests/support/local_http_server.h"
#include "tests/support/page_helpers.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace velmora;
using test::buttonShowing;
using test::clickText;
using test::showsText;
using test::waitUntil;

namespace {

// An invitation service that answers every request with one body.
class InvitationServer {
public:
    // The body is captured by value because the handler runs long after the constructor's
    // reference has gone. The status is 200 for every answer, so the page has to tell good from
    // bad by the body alone.
    explicit InvitationServer(const QByteArray& reply) {
        m_http.setHandler([reply](const test::RecordedRequest&) {
            return test::FakeReply{200, reply};
        });
    }
    QUrl url() const { return m_http.url(); }
    // Gives one object for each request received, in order. A body that is not a JSON object
    // becomes an empty one and still counts, so the size of the list is the number of requests.
    QList<QJsonObject> bodies() const {
        QList<QJsonObject> result;
        for (const test::RecordedRequest& request : m_http.requests())
            result.append(QJsonDocument::fromJson(request.body).object());
        return result;
    }

private:
    test::LocalHttpServer m_http;
};

std::unique_ptr<app::TeacherInvitationPage> showPage(const QString& id, const QString& token) {
    auto page = std::make_unique<app::TeacherInvitationPage>(id, token);
    page->resize(700, 1000);
    page->show();
    return page;
}

const QByteArray kValidInvitation =
    R"({"success": true, "invitation": {"full_name": "Kofi Boateng", "email": "kofi@hill.gh",
        "role": "teacher", "school": {"name": "Hill School"}}})";

} // namespace

TEST(TeacherInvitationPage, ALinkWithoutBothKeysSendsNothing) {
    InvitationServer server(kValidInvitation);
    test::useBackendAt(server.url());
    // The first pair has a token of one space, the second an empty id. Keys are trimmed before
    // use, so the space counts as missing just as the empty string does.
    for (const auto& [id, token] : {std::pair{QStringLiteral("abc"), QStringLiteral(" ")},
                                    std::pair{QString(), QStringLiteral("token")}}) {
        auto page = showPage(id, token);
        EXPECT_TRUE(showsText(page.get(), QStringLiteral("Invitation unavailable")));
        EXPECT_TRUE(showsText(page.get(), QStringLiteral("Invitation link is incomplete.")));
        EXPECT_TRUE(buttonShowing(page.get(), QStringLiteral("Return to login")));
    }
    // There is no event to wait for when nothing should happen, so the event loop runs for a tenth
    // of a second to let a stray request arrive before the count.
    QTest::qWait(100);
    EXPECT_TRUE(server.bodies().isEmpty());
}

TEST(TeacherInvitationPage, EachAnswerOfTheLinkCheckShowsItsView) {
    // The rows separate the reasons for refusal: "success" must be the boolean true, so the text
    // "true" is refused; true without an invitation is a different failure; an array is an
    // unexpected shape. The last two rows are accepted, one of them with a null school, shown as a
    // dash, and with "class_teacher" shown as "Class Teacher".
    const struct {
        QByteArray reply;
        QStringList shown;
    } cases[] = {
        {R"({"success": false})",
         {"Invitation unavailable", "This invitation is no longer valid."}},
        {R"({"success": false, "error": "This invitation is no longer valid."})",
         {"Invitation unavailable", "This invitation is no longer valid."}},
        {R"({"success": "true", "invitation": {}})",
         {"Invitation unavailable", "This invitation is no longer valid."}},
        {R"({"success": true})",
         {"Invitation unavailable", "The invitation information could not be loaded."}},
        {R"([{"success": true}])",
         {"Invitation unavailable", "The invitation service returned an unexpected response."}},
        {R"({"success": true, "invitation": {"email": "esi@hill.gh", "role": "class_teacher",
             "school": null}})",
         {"Teacher Invitation", "esi@hill.gh", "Class Teacher", "—"}},
        {kValidInvitation, {"Kofi Boateng", "kofi@hill.gh", "Hill School", "Teacher"}},
    };
    for (const auto& answer : cases) {
        SCOPED_TRACE(answer.reply.toStdString());
        // The service is started and the client pointed at it before the page is made, so the
        // page's check goes to this row's answer.
        InvitationServer server(answer.reply);
        test::useBackendAt(server.url());
        // The spaces around both keys must not reach the service: " inv-1 " is expected there as
        // "inv-1" and " tok-1 " as "tok-1".
        auto page = showPage(QStringLiteral(" inv-1 "), QStringLiteral(" tok-1 "));
        ASSERT_TRUE(waitUntil(
            [&] { return !showsText(page.get(), QStringLiteral("Checking your invitation")); }));
        for (const QString& text : answer.shown)
            EXPECT_TRUE(showsText(page.get(), text)) << text.toStdString();
        // Must hold before first() is used below, and shows that opening the page asks the service
        // once.
        ASSERT_EQ(server.bodies().size(), 1);
        const QJsonObject sent = server.bodies().first();
        EXPECT_EQ(sent.value(QStringLiteral("action")).toString(), QStringLiteral("validate"));
        EXPECT_EQ(sent.value(QStringLiteral("invitationId")).toString(), QStringLiteral("inv-1"));
        EXPECT_EQ(sent.value(QStringLiteral("token")).toString(), QStringLiteral("tok-1"));
    }
}

TEST(TeacherInvitationPage, GoogleOpensTheBrowserWithTheInvitationAndWaitsForItsReturn) {
    InvitationServer server(kValidInvitation);
    QList<QUrl> opened;
    // The last argument takes the place of the browser: it keeps the address and reports success,
    // so no real browser is started and the test can read where it would have gone.
    test::useBackendAt(server.url(), QStringLiteral("test-key"), nullptr, [&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // The token holds "+" and "/", which have meanings of their own in addresses. It must come
    // back unchanged from inside the return address.
    auto page = showPage(QStringLiteral("inv-1"), QStringLiteral("a+b/c"));
    ASSERT_TRUE(waitUntil([&] { return showsText(page.get(), QStringLiteral("Hill School")); }));
    // The password form is opened first so that its buttons are on the page and can be checked as
    // disabled while Google is awaited.
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Continue with a password")));
    ASSERT_TRUE(clickText(page.get(), QStringLiteral("Continue with Google")));
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));

    const QUrlQuery query(opened.first());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("scopes"), QUrl::FullyDecoded)
                    .endsWith(QStringLiteral("userinfo.email")));
    // The return address is itself an address with a query, carried as one value of the outer
    // query. It is decoded once here to get it whole, and its own items are then read from it
    // separately.
    const QUrl back(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded));
    EXPECT_EQ(back.toString(QUrl::RemoveQuery),
              QStringLiteral("io.supabase.velmora://login-callback/"));
    const QUrlQuery returned(back);
    EXPECT_EQ(returned.queryItemValue(QStringLiteral("invitation"), QUrl::FullyDecoded),
              QStringLiteral("inv-1"));
    EXPECT_EQ(returned.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded),
              QStringLiteral("a+b/c"));
    EXPECT_EQ(returned.queryItemValue(QStringLiteral("google")), QStringLiteral("complete"));

    // Until the browser returns, every way to accept waits.
    QTest::qWait(100);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Connecting to Google...")));
    // The first text is the Google button's own while it waits, so the three cover Google, the
    // switch that hides the password form and the form's submit button.
    for (const QString& text :
         {QStringLiteral("Connecting to Google..."), QStringLiteral("Hide password option"),
          QStringLiteral("Create Teacher Account")})
        EXPECT_FALSE(buttonShowing(page.get(), text)->isEnabled()) << text.toStdString();
    EXPECT_EQ(server.bodies().size(), 1); // only the link's check

    // The browser comes back with a refusal: the page says so and offers Google again.
    const QUrl refused(QStringLiteral("io.supabase.velmora://login-callback/?error=access_denied"
                                      "&error_code=403&error_description=Denied+by+user"));
    // The caller of handleIncomingLink() gets the refusal as an exception. The page is not called
    // from here and has to learn of it by itself, which the wait below checks.
    EXPECT_THROW(
        test::runTask(backend::BackendClient::instance().auth().handleIncomingLink(refused)),
        std::exception);
    ASSERT_TRUE(waitUntil([&] {
        return showsText(page.get(),
                         QStringLiteral("Sign-in could not complete. Please try again."));
    }));
    EXPECT_TRUE(buttonShowing(page.get(), QStringLiteral("Continue with Google"))->isEnabled());
    // Still the link's check alone: a refused return must not send an acceptance.
    EXPECT_EQ(server.bodies().size(), 1);
}
