/*
 * Turns steps a person takes against the test backend into HTTP requests and SQL, so that tests
 * can walk them in order. Requests go through Device::send, which keeps the raw reply beside its
 * parsed body, and mail is read back from the outbox table instead of a mailbox. School::create
 * writes its rows straight into the database and must come before the invitation and portal
 * helpers, which use the ids and administrator token it stores. Failures in the HTTP helpers are
 * recorded without stopping, so callers check what they got back.
 */
#include "tests/server/account_roads.h"

#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace velmora::test {

std::string Answer::text(const char* key) const {
    // A missing key, a value of another type and a body that did not parse give the same empty
    // text; get<std::string>() would throw on a number or null.
    const auto found = body.is_object() ? body.find(key) : body.end();
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Answer Device::send(const std::string& method, const std::string& target,
                    const nlohmann::json& body, const std::string& token) const {
    const std::string headers =
        "Content-Type: application/json\r\n" +
        (token.empty() ? std::string() : "Authorization: Bearer " + token + "\r\n");
    Answer answer;
    answer.raw = rawExchange(rawRequest(method, target, headers, body.is_null() ? "" : body.dump()),
                             address_);
    answer.status = answer.raw.status;
    // With exceptions off, an empty or malformed body becomes a discarded value, for which
    // is_object() is false. The original text stays in raw.body for failure messages.
    answer.body = nlohmann::json::parse(answer.raw.body, nullptr, false);
    return answer;
}

Answer Device::signUp(const std::string& email, const std::string& password) const {
    return send("POST", "/auth/v1/signup", {{"email", email}, {"password", password}});
}

Answer Device::signIn(const std::string& email, const std::string& password) const {
    return send("POST", "/auth/v1/token?grant_type=password",
                {{"email", email}, {"password", password}});
}

Answer Device::refresh(const std::string& refreshToken) const {
    return send("POST", "/auth/v1/token?grant_type=refresh_token",
                {{"refresh_token", refreshToken}});
}

Answer Device::setPassword(const std::string& token, const std::string& password) const {
    return send("PUT", "/auth/v1/user", {{"password", password}}, token);
}

// Passing {} as the parameters makes a null json, which send() turns into an empty request body,
// not the text "{}".
Answer Device::rpc(const std::string& token, const std::string& procedure,
                   const nlohmann::json& parameters) const {
    return send("POST", "/rest/v1/rpc/" + procedure, parameters, token);
}

// Drops the link's scheme and host and requests the path and query from this device's own address.
// The query stays fully encoded so that an address nested in it keeps its own ? and & escaped. The
// redirect is not followed, because the tokens sit in the Location's fragment.
std::string Device::open(const std::string& link) const {
    const QUrl url(QString::fromStdString(link));
    const std::string target = (url.path() + "?" + url.query(QUrl::FullyEncoded)).toStdString();
    return send("GET", target).raw.header("Location");
}

std::string Device::recoverySession(const std::string& email, const std::string& redirect) const {
    // The redirect is percent-encoded because it may hold a query itself: in "?recover=1&school=X"
    // a bare & would end redirect_to and make school a parameter of the recover call.
    const Answer asked =
        send("POST",
             "/auth/v1/recover?redirect_to=" +
                 QUrl::toPercentEncoding(QString::fromStdString(redirect)).toStdString(),
             {{"email", email}});
    // An ASSERT cannot be used in a function that returns a value, so a refusal is recorded here
    // and callers assert that the token is not empty.
    EXPECT_EQ(asked.status, 200) << asked.raw.body;
    return fragmentValue(open(lastMailLink(email, "recovery")), "access_token");
}

std::string Device::fragmentValue(const std::string& location, const char* key) {
    return QUrlQuery(QUrl(QString::fromStdString(location)).fragment())
        .queryItemValue(key)
        .toStdString();
}

// Takes the newest mail of the kind, since one address may have several. The given address is
// lowered to match the outbox; no matching row gives an empty link.
std::string Device::lastMailLink(const std::string& email, const std::string& kind) {
    const QJsonArray rows = TestBackend::get().sql(
        "SELECT action_link FROM velmora_private.email_outbox WHERE to_email = lower($1) "
        "AND kind = $2 ORDER BY created_at DESC LIMIT 1",
        {QString::fromStdString(email), QString::fromStdString(kind)});
    return rows.isEmpty() ? std::string()
                          : rows.first().toObject().value("action_link").toString().toStdString();
}

// Reads the first row's column named id, so an INSERT must end in RETURNING id. No row, or another
// column name, gives an empty text.
std::string sqlId(const QString& statement, const QStringList& params) {
    const QJsonArray rows = TestBackend::get().sql(statement, params);
    return rows.isEmpty() ? std::string()
                          : rows.first().toObject().value("id").toString().toStdString();
}

School School::create() {
    const TestBackend& backend = TestBackend::get();
    School school;
    // Id128 is 32 hex digits without braces or hyphens; nine of them after the prefix make a
    // twelve-character code such as OWN3F9A01C2B. It is random because the school's name is the
    // same every time.
    school.code =
        "OWN" + QUuid::createUuid().toString(QUuid::Id128).left(9).toUpper().toStdString();
    school.id = sqlId("INSERT INTO public.schools (name, school_code) VALUES ('Hill View', $1) "
                      "RETURNING id",
                      {QString::fromStdString(school.code)});
    const QString adminEmail = TestBackend::uniqueEmail("owner-admin");
    const QString admin = backend.createUser(adminEmail, QStringLiteral("admin-secret"));
    // The staff row's id is the account's own user id, which is how the tests find a person's seat
    // from their account.
    backend.sql("INSERT INTO public.school_users (id, school_id, role, full_name) "
                "VALUES ($1::uuid, $2::uuid, 'school_admin', 'Head Teacher') RETURNING id",
                {admin, QString::fromStdString(school.id)});
    backend.sql("INSERT INTO public.staff_profiles (staff_user_id, school_id) "
                "VALUES ($1::uuid, $2::uuid) RETURNING staff_user_id",
                {admin, QString::fromStdString(school.id)});
    school.adminToken = backend.accessTokenFor(admin, adminEmail).toStdString();
    school.learnerName = "Ama Owusu";
    school.learnerId =
        sqlId("INSERT INTO public.students (school_id, full_name) "
              "VALUES ($1::uuid, $2) RETURNING id",
              {QString::fromStdString(school.id), QString::fromStdString(school.learnerName)});
    return school;
}

std::string School::parentAccess(const std::string& email) const {
    const std::string access =
        sqlId("INSERT INTO public.portal_access (school_id, email, full_name, role, status) "
              "VALUES ($1::uuid, $2, 'Akosua Owusu', 'guardian', 'active') RETURNING id",
              {QString::fromStdString(id), QString::fromStdString(email)});
    TestBackend::get().sql(
        "INSERT INTO public.portal_access_students (portal_access_id, student_id) "
        "VALUES ($1::uuid, $2::uuid) RETURNING student_id",
        {QString::fromStdString(access), QString::fromStdString(learnerId)});
    return access;
}

namespace {

Answer createInvitation(const School& school, const Device& administrator,
                        const std::string& email) {
    const Answer made = administrator.send("POST", "/functions/v1/send-teacher-invitation",
                                           {{"action", "create"},
                                            {"linkTarget", "native"},
                                            {"email", email},
                                            {"fullName", "Kwame Mensah"},
                                            {"role", "teacher"}},
                                           school.adminToken);
    EXPECT_EQ(made.body.value("success", false), true) << made.raw.body;
    return made;
}

// A link ending in "?invitation=7&token=abc" becomes {"invitationId": "7", "token": "abc"}, the
// fields that acceptance() builds on.
nlohmann::json linkOf(const std::string& url) {
    const QUrlQuery query(QUrl(QString::fromStdString(url)).query());
    return {{"invitationId", query.queryItemValue("invitation").toStdString()},
            {"token", query.queryItemValue("token").toStdString()}};
}

} // namespace

// The answer's own link is ignored and the mailed one read instead. When two schools invite one
// address, take each link before sending the next invitation, as the newest mail wins.
nlohmann::json School::inviteTeacher(const Device& administrator, const std::string& email) const {
    createInvitation(*this, administrator, email);
    return linkOf(Device::lastMailLink(email, "teacher_invitation"));
}

nlohmann::json School::copiedTeacherLink(const Device& administrator,
                                         const std::string& email) const {
    return linkOf(createInvitation(*this, administrator, email).text("invitationUrl"));
}

// Works on a copy, so one link can serve several attempts. Tests pass existingAccount as false
// when the link is to make the account, and true when the password belongs to one already there.
nlohmann::json acceptance(const nlohmann::json& link, const std::string& password,
                          bool existingAccount) {
    nlohmann::json body = link;
    body["action"] = "accept";
    body["password"] = password;
    body["existingAccount"] = existingAccount;
    return body;
}

std::string lower(const std::string& email) {
    return QString::fromStdString(email).toLower().toStdString();
}

} // namespace velmora::test
