// A term's report readiness counts through the backend, for the term's school only.
#include "app/core/calendar/term_progress_service.h"
#include "tests/support/results_school.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::calendar::TermProgressService;

QJsonObject counts(int uncreated, int missing, int submitted, int ready, int published) {
    return {{"uncreated_periods", uncreated},
            {"missing_marks", missing},
            {"submitted_periods", submitted},
            {"ready_reports", ready},
            {"published_reports", published}};
}

TEST(TermProgressServiceTest, CountsFollowTheTermsWorkAndStayWithItsSchool) {
    const ResultsSchool hill = ResultsSchool::create(
        QStringLiteral("Hill School"), {QStringLiteral("Ama"), QStringLiteral("Kofi")});
    TermProgressService progress(*hill.school.admin.client);
    // Both periods open, no marks: 2 learners × 2 components in each.
    EXPECT_EQ(runTask(progress.progress(hill.term)), counts(0, 8, 0, 0, 0));

    // Mathematics marked in full and approved; Science submitted with Ama's marks only.
    hill.mark(hill.mathematicsPeriod, 0, 25, 60);
    hill.mark(hill.mathematicsPeriod, 1, 20, 50);
    hill.mark(hill.sciencePeriod, 0, 22, 55);
    hill.calculate(hill.mathematicsPeriod);
    hill.calculate(hill.sciencePeriod);
    hill.setStatus(hill.mathematicsPeriod, QStringLiteral("approved"));
    hill.setStatus(hill.sciencePeriod, QStringLiteral("submitted"));
    EXPECT_EQ(runTask(progress.progress(hill.term)), counts(0, 0, 1, 0, 0));

    // Once Science is approved Ama's report is ready (Kofi has no Science result), and published.
    hill.setStatus(hill.sciencePeriod, QStringLiteral("approved"));
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.result_records SET status = 'approved' "
                       "WHERE school_id = $1::uuid AND status = 'calculated' RETURNING id"),
        {hill.school.id});
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.learner_reports (school_id, student_id, term_id, "
                       "published_at) VALUES ($1::uuid, $2::uuid, $3::uuid, now()) RETURNING id"),
        {hill.school.id, hill.learners.at(0), hill.term});
    const QJsonObject after = runTask(progress.progress(hill.term));
    EXPECT_EQ(after.value("published_reports"), 1);
    EXPECT_EQ(after, counts(0, 0, 0, 1, 1));

    TermProgressService teachers(*hill.teacher.client);
    EXPECT_EQ(runTask(teachers.progress(hill.term)), after) << "every staff role reads them";
    const TestSchool other = TestSchool::create(QStringLiteral("Other School"));
    TermProgressService outsider(*other.admin.client);
    EXPECT_EQ(failureOf(outsider.progress(hill.term)),
              QStringLiteral("You do not have permission to use another school's data."));
}

} // namespace
} // namespace velmora::test
