// The term completion card's figures: chips, the next step, and the term it opens on.
#include "app/core/calendar/term_progress.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace velmora::app::calendar;

namespace {

// Checks the functions that turn a reply of counts into the card's texts, and the choice of the
// term shown first. The replies are built by hand, without a backend. This helper leaves out
// published_reports, so the chip test also shows how an absent count is read, and an empty object
// stands for a reply with no counts at all.
QJsonObject progress(double uncreated, double missing, double submitted, double ready) {
    return {{"uncreated_periods", uncreated},
            {"missing_marks", missing},
            {"submitted_periods", submitted},
            {"ready_reports", ready}};
}

// The year's name sits in a nested academic_years object, which termLabel joins with the term's
// own name.
QJsonObject term(const char* id, const char* start, const char* end) {
    return {{"id", id},
            {"name", "Term"},
            {"start_date", start},
            {"end_date", end},
            {"academic_years", QJsonObject{{"name", "2026/2027"}}}};
}

} // namespace

TEST(TermProgress, TheNextStepIsTheFirstThatApplies) {
    struct Case {
        QJsonObject progress;
        QString step;
    };
    // Each row clears one more of the earlier counts, so the order of priority is visible: with 2,
    // 3, 1 and 4 the uncreated periods win, and ready reports are mentioned only once the first
    // three counts are zero.
    const QList<Case> cases{
        {progress(2, 3, 1, 4), "Next: create the missing assessment periods."},
        {progress(0, 3, 1, 4), "Next: complete missing marks and transfer any SBA activity totals "
                               "before submitting."},
        {progress(0, 0, 1, 4), "Next: review submitted assessments for approval."},
        {progress(0, 0, 0, 4), "Approved reports are available. Preview them before publishing."},
        {QJsonObject{}, "No reports are ready yet. Review enrolments, subject coverage and "
                        "assessment approval."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(term_progress::nextStep(c.progress), c.step);
}

TEST(TermProgress, ChipsReadTheirCountAndMissingCountsAreZero) {
    const QJsonObject reply = progress(2, 3, 0, 1);
    QStringList chips;
    QStringList routes;
    // counts() fixes the order of the chips, and each entry carries its own route, so the two
    // lists below must stay in step with it.
    for (const term_progress::Count& count : term_progress::counts()) {
        chips.append(term_progress::chipText(count, reply));
        routes.append(count.route);
    }
    EXPECT_EQ(chips,
              QStringList({"Assessments to create: 2", "Missing mark cells: 3",
                           "Awaiting approval: 0", "Reports ready: 1", "Reports published: 0"}));
    EXPECT_EQ(routes, QStringList({"/assessments", "/marks", "/assessments", "/report-card",
                                   "/report-card"}));
    // One ready report is enough, and a reply without the count means none.
    EXPECT_TRUE(term_progress::reportsReady(reply));
    EXPECT_FALSE(term_progress::reportsReady(QJsonObject{}));
}

TEST(TermProgress, TheCardOpensOnTheTermHoldingToday) {
    // t3 is put first although t1 starts earlier, so the fallback can be told apart from picking
    // the earliest term. The undated entry has no start and must not be taken as holding the day.
    const QJsonArray terms{term("t3", "2027-04-20", "2027-07-22"),
                           term("undated", "", "2027-03-25"),
                           term("t1", "2026-09-08", "2026-12-17")};
    // These moments are in local time, since no zone is given to QDateTime.
    const auto at = [](int year, int month, int day, int hour) {
        return QDateTime(QDate(year, month, day), QTime(hour, 0));
    };
    EXPECT_EQ(term_progress::initialTermId(terms, at(2026, 12, 17, 23)), QStringLiteral("t1"))
        << "the end date counts whole";
    EXPECT_EQ(term_progress::initialTermId(terms, at(2026, 9, 8, 0)), QStringLiteral("t1"));
    // Midnight on 18 December is the first moment after t1 ends, so no term holds it.
    EXPECT_EQ(term_progress::initialTermId(terms, at(2026, 12, 18, 0)), QStringLiteral("t3"))
        << "between terms the first of the list";
    // With no terms there is nothing to fall back on, and the id is empty.
    EXPECT_EQ(term_progress::initialTermId(QJsonArray{}, at(2026, 12, 18, 0)), QString());
    EXPECT_EQ(term_progress::termLabel(terms.first().toObject()),
              QStringLiteral("2026/2027 — Term"));
}
