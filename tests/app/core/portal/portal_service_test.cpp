// The portal service against the local backend: a parent's claim, its learners, a learner's terms,
// overview and announcements, and what the server refuses to a caller that is not linked.
#include "app/core/portal/portal_service.h"
#include "app/core/portal/portal_snapshot.h"
#include "tests/support/run_task.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::portal::PortalService;

// A parent of the school with an active access linked to the learners.
QString grantAccess(const TestSchool& school, const QString& email, const QStringList& learners) {
    const QString access =
        TestBackend::get()
            .sql("INSERT INTO public.portal_access (school_id, email, full_name, role, status) "
                 "VALUES ($1, $2, 'Akosua Mensah', 'guardian', 'active') RETURNING id",
                 {school.id, email})
            .at(0)["id"]
            .toString();
    for (const QString& learner : learners)
        TestBackend::get().sql("INSERT INTO public.portal_access_students (portal_access_id, "
                               "student_id) VALUES ($1, $2) RETURNING student_id",
                               {access, learner});
    return access;
}

TEST(PortalServiceTest, AParentReadsOnlyWhatItsClaimedAccessIsLinkedTo) {
    const TestSchool school = TestSchool::create(QStringLiteral("Hill View Basic School"));
    const QString year = school.addYear(QStringLiteral("2026/2027"));
    const QString klass = school.addClass(QStringLiteral("Basic 4"), 4);
    const QString ama = school.addStudent(QStringLiteral("Ama Mensah"));
    const QString esi = school.addStudent(QStringLiteral("Esi Owusu"));
    TestBackend::get().sql(
        "UPDATE public.academic_years SET is_current = true WHERE id = $1 RETURNING id", {year});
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
    const QString email = TestBackend::uniqueEmail(QStringLiteral("parent"));
    TestBackend::get().createUser(email, QStringLiteral("parent-pass-1"));
    grantAccess(school, email, {ama});

    EXPECT_EQ(runTask(PortalService(*signedOutClient()).claimAccess(school.code)), std::nullopt)
        << "signed out, nothing is asked";

    const auto parent = signedInClient(email, QStringLiteral("parent-pass-1"));
    PortalService service(*parent);
    EXPECT_EQ(runTask(service.claimAccess(QStringLiteral("NO-SUCH-SCHOOL"))), std::nullopt);
    const std::optional<QJsonObject> claimed = runTask(service.claimAccess(school.code.toLower()));
    ASSERT_TRUE(claimed);
    EXPECT_EQ((*claimed)["school_id"].toString(), school.id);
    EXPECT_TRUE(runTask(service.claimAccess(std::nullopt))) << "a null code claims every school";

    const std::optional<QJsonObject> access = runTask(service.myAccess(school.code));
    ASSERT_TRUE(access);
    EXPECT_EQ((*access)["can_view_results"], true);
    const QList<QJsonObject> learners = runTask(service.linkedStudents(school.code));
    ASSERT_EQ(learners.size(), 1);
    EXPECT_EQ(learners[0]["full_name"], QStringLiteral("Ama Mensah"));
    const QList<QJsonObject> terms = runTask(service.termsForStudent(ama));
    ASSERT_EQ(terms.size(), 1);
    EXPECT_EQ(terms[0]["academic_years"].toObject()["is_current"], true);
    const QJsonObject overview = runTask(service.overview(school.code, ama, term));
    EXPECT_EQ(overview["class"].toObject()["name"], QStringLiteral("Basic 4"));
    EXPECT_EQ(overview["subjects"].toArray().size(), 0);
    EXPECT_TRUE(runTask(service.announcements(std::nullopt, ama)).isEmpty());

    const QString refused = QStringLiteral("Portal access is not available for this learner.");
    EXPECT_EQ(failureOf(service.termsForStudent(esi)), refused);
    EXPECT_EQ(failureOf(service.overview(school.code, esi, term)), refused);
    EXPECT_EQ(failureOf(service.announcements(school.code, esi)), refused);
    EXPECT_EQ(failureOf(service.publishedReport(school.code, ama, term)),
              QStringLiteral("Report card is not published yet."));

    // The whole portal read, and its sentence for an account without any linked learner.
    const app::portal::PortalSnapshot snapshot = runTask(app::portal::readPortal(
        service, school.code, std::nullopt, std::nullopt, QDate(2026, 10, 1)));
    EXPECT_EQ(snapshot.learnerId, ama);
    EXPECT_EQ(snapshot.termId, term);
    TestBackend::get().sql(
        "DELETE FROM public.portal_access_students WHERE student_id = $1 RETURNING student_id",
        {ama});
    EXPECT_EQ(failureOf(app::portal::readPortal(service, school.code, std::nullopt, std::nullopt,
                                                QDate(2026, 10, 1))),
              QStringLiteral("Your account is active, but no learner has been linked yet. Contact "
                             "the school administrator."));
}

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
