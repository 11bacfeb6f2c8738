#include "tests/app/latency/page_openings.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// The longest chain of requests that waited for one another before each main page showed its
// content, the router's access check included, or, for a press, from the press until what it
// opens shows: a change that adds a waiting request fails here. The bulk assignments dialog reads
// every class's subjects at once; a term summary sync reads and writes once, then the page reads
// the register and the summary again.
const QHash<QString, int> longestChain{
    {QStringLiteral("dashboard"), 3},        {QStringLiteral("mark entry"), 3},
    {QStringLiteral("results"), 3},          {QStringLiteral("report card"), 3},
    {QStringLiteral("class learners"), 3},   {QStringLiteral("learner register"), 3},
    {QStringLiteral("attendance"), 3},       {QStringLiteral("fees"), 3},
    {QStringLiteral("analytics"), 3},        {QStringLiteral("assignments: manage"), 1},
    {QStringLiteral("attendance: sync"), 3},
};

void expectShortChains(bool asTeacher) {
    const LatencySchool made = LatencySchool::create(QStringLiteral("Chain School"));
    for (const Opening& opening : mainPageOpenings(made)) {
        if (opening.asTeacher != asTeacher)
            continue;
        ForwardingProxy network;
        const OpeningCost cost = measureOpening(made, opening, network, 100);
        EXPECT_GE(cost.contentMs, 0) << opening.page.toStdString();
        EXPECT_LE(cost.chainToContent, longestChain.value(opening.page))
            << opening.page.toStdString();
    }
}

TEST(PageChains, AdministratorPagesOpenInFewRoundTrips) {
    expectShortChains(false);
}

TEST(PageChains, TeacherPagesOpenInFewRoundTrips) {
    expectShortChains(true);
}

// "Set active" on School Setup: the change (the caller's school, then the procedure) and the
// page's reload of the school, its years and its set-up counts, read side by side in one trip.
TEST(PageChains, SchoolSetupReloadsInOneTrip) {
    const LatencySchool made = LatencySchool::create(QStringLiteral("Setup School"));
    // The school's only year, not current yet.
    const Opening setActive{QStringLiteral("school setup: set active"),
                            false,
                            QStringLiteral("/settings"),
                            QStringLiteral("Set active"),
                            QStringLiteral("Set active"),
                            QStringLiteral("ACTIVE")};
    ForwardingProxy network;
    const OpeningCost cost = measureOpening(made, setActive, network, 100);
    ASSERT_GE(cost.contentMs, 0) << "the new current year never showed";
    EXPECT_LE(cost.chainToContent, 3);
}

} // namespace
} // namespace velmora::test
