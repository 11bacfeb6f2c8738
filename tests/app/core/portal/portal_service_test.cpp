// The portal service against the local backend: a parent's claim, its learners, a learner's terms,
// overview and announcements, and what the server refuses to a caller that is not linked; and
// the answers of the wrong shape it refuses.
#include "app/core/portal/portal_service.h"
#include "app/core/portal/portal_snapshot.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "tests/support/local_http_server.h"
#include "tests/support/run_task.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::portal::PortalService;

// A parent of the school with an active access linked to the learners.
QString grantAccess(const TestSchool& school, const QString& email, const QStringList& learners) {
    // Written straight into the tables, so the tests of the parent's side do not depend on the
    // administrator's calls. RETURNING makes the insert answer with a row, from which the new id
    // is read.
    const QString access =
        TestBackend::get()
            .sql("INSERT INTO public.portal_access (school_id, email, full_name, role, status) "
                 "VALUES ($1, $2, 'Akosua Mensah', 'guardian', 'active') RETURNING id",
                 {school.id, email})
            .at(0)["id"]
            .toString();
    // One link row for each learner; an empty list leaves an active access with nobody linked.
    for (const QString& learner : learners)
        TestBackend::get().sql("INSERT INTO public.portal_access_students (portal_access_id, "
                               "student_id) VALUES ($1, $2) RETURNING student_id",
                               {access, learner});
    return access;
}

// Two learners attend the same school and one is linked to the parent. The test reads all it may
// for the first and then shows that the same calls fail for the second.
TEST(PortalServiceTest, AParentReadsOnlyWhatItsClaimedAccessIsLinkedTo) {
    const TestSchool school = TestSchool::create(QStringLiteral("Hill View Basic School"));
    const QString year = school.addYear(QStringLiteral("2026/2027"));
    const QString klass = school.addClass(QStringLiteral("Basic 4"), 4);
    const QString ama = school.addStudent(QStringLiteral("Ama Mensah"));
    const QString esi = school.addStudent(QStringLiteral("Esi Owusu"));
    // The flag is set because the term read later has to report its year as current.
    TestBackend::get().sql(
        "UPDATE public.academic_years SET is_current = true WHERE id = $1 RETURNING id", {year});
    // The enrolment ties Ama to the class in this year, which is where the overview finds the name
    // "Basic 4".
    TestBackend::get().sql(
        "INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
        "academic_year_id) VALUES ($1, $2, $3, $4) RETURNING id",
        {school.id, ama, klass, year});
    const QString term =
        TestBackend::get()
            .sql("INSERT INTO public.terms (academic_year_id, name, start_date, end_date) VALUES "
                 "($1, 'Term 1', '2026-09-08', '2026-12-18') RETURNING id",
                 {year})
            .at(0)["id"]
            .toString();
    // The sign-in and the access have nothing but this address in common, so both must be made
    // with the same one.
    const QString email = TestBackend::uniqueEmail(QStringLiteral("parent"));
    TestBackend::get().createUser(email, QStringLiteral("parent-pass-1"));
    grantAccess(school, email, {ama});

    // A caller that is not signed in gets no access and no failure.
    EXPECT_EQ(runTask(PortalService(*signedOutClient()).claimAccess(school.code)), std::nullopt)
        << "signed out, nothing is asked";

    const auto parent = signedInClient(email, QStringLiteral("parent-pass-1"));
    PortalService service(*parent);
    // An unknown code claims nothing and is no failure either; it does not hinder the real claim
    // that follows.
    EXPECT_EQ(runTask(service.claimAccess(QStringLiteral("NO-SUCH-SCHOOL"))), std::nullopt);
    // The code is given in small letters to show that its case does not matter.
    const std::optional<QJsonObject> claimed = runTask(service.claimAccess(school.code.toLower()));
    ASSERT_TRUE(claimed);
    EXPECT_EQ((*claimed)["school_id"].toString(), school.id);
    EXPECT_TRUE(runTask(service.claimAccess(std::nullopt))) << "a null code claims every school";

    const std::optional<QJsonObject> access = runTask(service.myAccess(school.code));
    ASSERT_TRUE(access);
    // The insert in grantAccess does not set this permission, so true is what an access has when
    // nothing is said.
    EXPECT_EQ((*access)["can_view_results"], true);
    const QList<QJsonObject> learners = runTask(service.linkedStudents(school.code));
    ASSERT_EQ(learners.size(), 1);
    EXPECT_EQ(learners[0]["full_name"], QStringLiteral("Ama Mensah"));
    const QList<QJsonObject> terms = runTask(service.termsForStudent(ama));
    ASSERT_EQ(terms.size(), 1);
    // The current flag arrives inside the nested year object, the shape in which the rule for the
    // preferred term reads it.
    EXPECT_EQ(terms[0]["academic_years"].toObject()["is_current"], true);
    const QJsonObject overview = runTask(service.overview(school.code, ama, term));
    EXPECT_EQ(overview["class"].toObject()["name"], QStringLiteral("Basic 4"));
    // No subjects or scores were entered, so the overview answers with an empty list and does not
    // fail.
    EXPECT_EQ(overview["subjects"].toArray().size(), 0);
    EXPECT_TRUE(runTask(service.announcements(std::nullopt, ama)).isEmpty());

    // Esi belongs to the same school, so these refusals show that the link decides and not the
    // school. The three calls share one sentence.
    const QString refused = QStringLiteral("Portal access is not available for this learner.");
    EXPECT_EQ(failureOf(service.termsForStudent(esi)), refused);
    EXPECT_EQ(failureOf(service.overview(school.code, esi, term)), refused);
    EXPECT_EQ(failureOf(service.announcements(school.code, esi)), refused);
    // Ama is linked, so here it is the missing publication that stops the call, with a sentence of
    // its own.
    EXPECT_EQ(failureOf(service.publishedReport(school.code, ama, term)),
              QStringLiteral("Report card is not published yet."));

    // The whole portal read, and its sentence for an account without any linked learner.
    const app::portal::PortalSnapshot snapshot = runTask(app::portal::readPortal(
        service, school.code, std::nullopt, std::nullopt, QDate(2026, 10, 1)));
    // Neither learner nor term was asked for, so both were chosen by the read: the single linked
    // learner, and the term from 8 September to 18 December, which holds 1 October.
    EXPECT_EQ(snapshot.learnerId, ama);
    EXPECT_EQ(snapshot.termId, term);
    // Takes away the link but leaves the access active, the state the next sentence describes. It
    // comes last because the reads above need the link.
    TestBackend::get().sql(
        "DELETE FROM public.portal_access_students WHERE student_id = $1 RETURNING student_id",
        {ama});
    EXPECT_EQ(failureOf(app::portal::readPortal(service, school.code, std::nullopt, std::nullopt,
                                                QDate(2026, 10, 1))),
              QStringLiteral("Your account is active, but no learner has been linked yet. Contact "
                             "the school administrator."));
}

// Six names of West African learners, each typed whole (as a keyboard with the letters types
// them) and as letters with combining marks (as a keyboard with dead keys types them), in no order.
QStringList learnersTypedBothWays() {
    // "Aisha", "Ɛkuwa" and "Ɓello" have no combining form, so their two spellings are identical.
    // The other three differ in their code points although they look the same.
    const QStringList names{QStringLiteral("Ṅnamdi"), QStringLiteral("Ẹ̀kọ́"),
                            QStringLiteral("Aisha"),  QStringLiteral("Ɛkuwa"),
                            QStringLiteral("Ẽdem"),   QStringLiteral("Ɓello")};
    QStringList typed;
    // Form C joins a letter and its mark where a joined character exists, and form D splits them,
    // so six names give twelve entries.
    for (const QString& name : names)
        typed << name.normalized(QString::NormalizationForm_C)
              << name.normalized(QString::NormalizationForm_D);
    return typed;
}

// The names of the rows as a reader sees them (composed), in the rows' order.
QStringList shownNames(const QList<QJsonObject>& rows) {
    QStringList names;
    // Composing makes the two spellings of a name equal, so a comparison looks at the order alone
    // and not at how each name was typed.
    for (const QJsonObject& row : rows)
        names.append(row["full_name"].toString().normalized(QString::NormalizationForm_C));
    return names;
}

// Sorting by code points would fail here: a composed "Ṅ" or "Ẽ" comes after all plain letters,
// while the split forms start with a plain "N" or "E", so the two spellings of one name would land
// far apart.
TEST(PortalServiceTest, LearnersComeInTheOrderPeopleReadNamesTypedEitherWay) {
    const TestSchool school = TestSchool::create(QStringLiteral("Reading Order School"));
    QStringList learners;
    for (const QString& name : learnersTypedBothWays())
        learners.append(school.addStudent(name));
    const QString email = TestBackend::uniqueEmail(QStringLiteral("parent"));
    TestBackend::get().createUser(email, QStringLiteral("parent-pass-1"));
    grantAccess(school, email, learners);

    // Each name stands twice in a row, because both spellings must end up side by side. The marked
    // letters sort with their base letters: Ɓ between A and E, the three kinds of E together, and
    // Ṅ last.
    QStringList expected;
    for (const char* name : {"Aisha", "Ɓello", "Ẽdem", "Ẹ̀kọ́", "Ɛkuwa", "Ṅnamdi"})
        expected << QString::fromUtf8(name).normalized(QString::NormalizationForm_C)
                 << QString::fromUtf8(name).normalized(QString::NormalizationForm_C);
    // The parent's learner picker, and the learners the administrator links on Portal Access.
    const auto client = signedInClient(email, QStringLiteral("parent-pass-1"));
    PortalService parent(*client);
    // The parent claims its access before listing its learners; the administrator below lists the
    // school's learners without a claim.
    ASSERT_TRUE(runTask(parent.claimAccess(school.code)));
    EXPECT_EQ(shownNames(runTask(parent.linkedStudents(school.code))), expected);
    PortalService admin(*school.admin.client);
    // The school is new, so these twelve learners are all it has and the whole list can be
    // compared.
    EXPECT_EQ(shownNames(runTask(admin.adminStudents())), expected);
}

// Answers of the wrong shape, from a server that signs anyone in and answers every procedure
// with the case's body, fail with the service's sentence; empty answers mean nothing.
TEST(PortalServiceTest, AnswersOfTheWrongShapeAreRefused) {
    QByteArray body;
    LocalHttpServer server;
    // The handler holds a reference to the body, so changing the variable changes the next answer
    // without setting up the server again.
    server.setHandler([&body](const RecordedRequest& request) {
        // Signing in always gets a proper session, whatever the body holds at that moment; the
        // body reaches the other requests alone.
        if (!request.target.startsWith("/auth/v1/token"))
            return FakeReply{200, body};
        const QJsonObject session{{"access_token", "token"},
                                  {"refresh_token", "refresh"},
                                  {"token_type", "bearer"},
                                  {"expires_in", 3600},
                                  {"user", QJsonObject{{"id", "u1"}, {"email", "parent@t.test"}}}};
        return FakeReply{200, QJsonDocument(session).toJson()};
    });
    backend::ClientOptions options;
    options.baseUrl = QUrl(QString::fromLatin1(server.baseUrl()));
    options.publishableKey = QStringLiteral("test-key");
    // The session stays within this client, and with refreshing off it sends no renewal request of
    // its own.
    options.auth.persistSession = false;
    options.auth.autoRefreshToken = false;
    options.auth.detectSessionInLinks = false;
    backend::BackendClient client(options);
    // The sign-in has to come first: signed out, a claim returns nothing without asking the
    // server, and a wrong shape would never be seen. The server does not look at the password.
    runTask(client.auth().signInWithPassword(QStringLiteral("parent@t.test"), QStringLiteral("x")));
    PortalService service(client);

    using Call = std::function<QString()>;
    // Each call is wrapped in a function, so its task is created when the loop runs it, after the
    // body for that case has been set. A task made here would send its request too early.
    const Call claim = [&] { return failureOf(service.claimAccess(QStringLiteral("HILL"))); };
    const Call access = [&] { return failureOf(service.myAccess(QStringLiteral("HILL"))); };
    const Call learners = [&] { return failureOf(service.linkedStudents(std::nullopt)); };
    const Call terms = [&] { return failureOf(service.termsForStudent(QStringLiteral("s1"))); };
    const Call overview = [&] {
        return failureOf(
            service.overview(std::nullopt, QStringLiteral("s1"), QStringLiteral("t1")));
    };
    const Call news = [&] { return failureOf(service.announcements(std::nullopt, "s1")); };
    const Call report = [&] {
        return failureOf(
            service.publishedReport(std::nullopt, QStringLiteral("s1"), QStringLiteral("t1")));
    };
    const QString refused = QStringLiteral("The portal returned an unexpected response.");
    // The shapes differ by call. A claim may answer with a list, and an empty one means no access,
    // but the access read takes a single object and refuses a list even when its row is good. One
    // number among the learners refuses the whole list. Null means nothing for claim, access and
    // learners, while for a report it is refused and an empty object is accepted.
    const struct {
        const char* name;
        // Refers to the functions above, which live until the end of the test, so several cases
        // can share one.
        const Call& call;
        QByteArray body;
        QString failure;
    } cases[] = {
        {"claim: a number", claim, "7", refused},
        {"claim: a list of numbers", claim, "[5]", refused},
        {"claim: an empty list", claim, "[]", ""},
        {"claim: nothing", claim, "null", ""},
        {"access: a list", access, "[{\"can_view_results\": true}]", refused},
        {"access: nothing", access, "null", ""},
        {"learners: one object", learners, "{\"id\": \"s1\"}", refused},
        {"learners: an object and a number", learners, "[{\"id\": \"s1\"}, 3]", refused},
        {"learners: nothing", learners, "null", ""},
        {"terms: a text", terms, "\"Term 1\"", refused},
        {"overview: a list", overview, "[]", refused},
        {"announcements: a list of numbers", news, "[1]", refused},
        {"report: nothing", report, "null", refused},
        {"report: an object", report, "{}", ""},
    };
    for (const auto& c : cases) {
        // Must come before the call, since the server answers with whatever the body holds when
        // the request arrives.
        body = c.body;
        EXPECT_EQ(c.call(), c.failure) << c.name;
    }

    // The sign-in page reads the claim without refusing a shape: an answer that holds no access
    // row holds none.
    const struct {
        // The first element decides for a list: "[null, {}]" holds no access although an object
        // follows, and a row followed by 3 holds one.
        const char* name;
        QByteArray body;
        bool access;
    } claims[] = {
        {"a number", "7", false},
        {"a text", "\"granted\"", false},
        {"a list of numbers", "[5, 6]", false},
        {"a list of lists", "[[{}]]", false},
        {"a list led by null", "[null, {}]", false},
        {"an empty list", "[]", false},
        {"nothing", "null", false},
        {"a list of rows", "[{\"id\": \"a1\"}, 3]", true},
        {"one row", "{\"id\": \"a1\"}", true},
    };
    for (const auto& c : claims) {
        body = c.body;
        // Running the task outside failureOf means that an exception would fail the test, so a
        // wrong shape has to give an empty answer here and not an error.
        EXPECT_EQ(runTask(service.claimedAccess(QStringLiteral("HILL"))).has_value(), c.access)
            << c.name;
    }
}

// The administrator is signed in but has no portal access, so the single calls answer with nothing
// or an empty list and do not fail. Reading the whole portal turns that into a sentence, and a
// different one from that for an approved account without a learner.
TEST(PortalServiceTest, AStaffAccountHasNoPortal) {
    const TestSchool school = TestSchool::create(QStringLiteral("Staff Only School"));
    PortalService service(*school.admin.client);
    EXPECT_EQ(runTask(service.claimAccess(school.code)), std::nullopt);
    EXPECT_EQ(runTask(service.myAccess(school.code)), std::nullopt);
    EXPECT_TRUE(runTask(service.linkedStudents(school.code)).isEmpty());
    EXPECT_EQ(failureOf(app::portal::readPortal(service, school.code, std::nullopt, std::nullopt,
                                                QDate(2026, 10, 1))),
              QStringLiteral("This email has not been approved for portal access by the school."));
}

} // namespace
} // namespace velmora::test
