#include "tests/app/latency/page_openings.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// The longest chain of requests that waited for one another before each main page showed its
// content, the router's access check included: a change that adds a waiting request to a page's
// opening fails here. Where a page needs more than three, its own order of reads decides it: the
// report card reads the chosen term's learners before the first learner's card; analytics reads
// the years, then the year's terms and periods, then the term's, then their results.
const QHash<QString, int> longestChain{
    {QStringLiteral("dashboard"), 3},      {QStringLiteral("mark entry"), 3},
    {QStringLiteral("results"), 3},        {QStringLiteral("report card"), 4},
    {QStringLiteral("class learners"), 3}, {QStringLiteral("learner register"), 3},
    {QStringLiteral("attendance"), 3},     {QStringLiteral("fees"), 3},
    {QStringLiteral("analytics"), 5},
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

} // namespace
} // namespace velmora::test
