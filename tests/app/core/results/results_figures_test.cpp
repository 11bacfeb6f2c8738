// What the results page writes from the rows and replies it reads.
#include "app/core/results/results_figures.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace velmora::app::results::results_figures;

namespace {

// Text that does not parse, or that holds an array, comes back as an empty object without an
// error. A typing slip in a case below therefore shows up as missing values.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// As with object(), malformed text gives an empty array, which would read as a list with no
// learners.
QJsonArray array(const char* json) {
    return QJsonDocument::fromJson(json).array();
}

} // namespace

TEST(ResultsFigures, ValuesShowAsTheBackendSentThemAndMissingOnesAsADash) {
    const QJsonObject row = object(
        R"({"total": 85, "internal": 28.5, "exam": 49.99, "grade": "1", "position": 2, "none": null})");
    // "none" is present but null, while "absent" is not in the row at all; both must show the
    // dash. The number 49.99 keeps its two decimals, so nothing is rounded here.
    const struct {
        const char* column;
        const char* shown;
    } cases[] = {{"total", "85"},   {"internal", "28.5"}, {"exam", "49.99"}, {"grade", "1"},
                 {"position", "2"}, {"none", "—"},        {"absent", "—"}};
    for (const auto& c : cases)
        EXPECT_EQ(valueText(row.value(QString::fromLatin1(c.column))), QString::fromUtf8(c.shown))
            << c.column;
}

// Rows with the status calculated or approved count as complete, and those with any other status
// used here, null included, as incomplete. Each average divides by the number of scores present,
// not by the number of learners.
TEST(ResultsFigures, SummaryCountsCompleteRowsAndAveragesOnlyPresentScores) {
    const struct {
        const char* name;
        const char* rows;
        // The values stand for learners, complete, incomplete, average internal and average
        // examination score. In the first case the internal average is (25 + 20.5 + 12) / 3 =
        // 19.17, shown as 19.2, and the examination average is (60 + 55) / 2 = 57.5, as the null
        // is left out and not taken as zero. In the last case the text "27.25" is read as a number
        // and its half rounds up to 27.3.
        Summary expected;
    } cases[] = {
        {"mixed statuses and a missing score",
         R"([{"status": "calculated", "internal_score": 25, "exam_score": 60},
             {"status": "approved", "internal_score": 20.5, "exam_score": 55},
             {"status": "incomplete", "internal_score": 12, "exam_score": null},
             {"status": "pending"}])",
         {4, 2, 2, "19.2", "57.5"}},
        {"no numeric scores at all",
         R"([{"status": "incomplete", "internal_score": null}, {"status": null}])",
         {2, 0, 2, "0.0", "0.0"}},
        {"scores sent as text",
         R"([{"status": "calculated", "internal_score": "27.25"}])",
         {1, 1, 0, "27.3", "0.0"}},
    };
    // Fields are compared one by one, so a failure names both the case and the figure that
    // differs.
    for (const auto& c : cases) {
        const Summary summary = summarise(array(c.rows));
        EXPECT_EQ(summary.learners, c.expected.learners) << c.name;
        EXPECT_EQ(summary.complete, c.expected.complete) << c.name;
        EXPECT_EQ(summary.incomplete, c.expected.incomplete) << c.name;
        EXPECT_EQ(summary.averageInternal, c.expected.averageInternal) << c.name;
        EXPECT_EQ(summary.averageExam, c.expected.averageExam) << c.name;
    }
}

TEST(ResultsFigures, ThePeriodPickerNamesClassSubjectAndTerm) {
    EXPECT_EQ(
        periodLabel(object(R"({"classes": {"name": "Basic 7"}, "subjects": {"name": "Science"},
                                     "terms": {"name": "Term 1"}})")),
        QStringLiteral("Basic 7 · Science · Term 1"));
    // A null class and a missing term both become empty text, while the separators stay in place.
    EXPECT_EQ(periodLabel(object(R"({"classes": null, "subjects": {"name": "Science"}})")),
              QStringLiteral(" · Science · "));
}

// All three conditions must hold at once, and each refused case breaks them in its own way. The
// batch limit is taken from the flag in the reply, not worked out from the count of 140. A flag
// must be the JSON value true: the text "true" and the number 1 do not pass.
TEST(ResultsFigures, TheNoticeMayBeSentOnlyWhenApprovedEligibleAndWithinTheLimit) {
    const struct {
        const char* name;
        const char* preview;
        bool canSend;
    } cases[] = {
        {"ready", R"({"eligible": 3, "senderIdApproved": true, "withinBatchLimit": true})", true},
        {"sender pending",
         R"({"eligible": 3, "senderIdApproved": false, "withinBatchLimit": true})", false},
        {"nobody eligible",
         R"({"eligible": 0, "senderIdApproved": true, "withinBatchLimit": true})", false},
        {"over the limit",
         R"({"eligible": 140, "senderIdApproved": true, "withinBatchLimit": false})", false},
        {"flags not exactly true",
         R"({"eligible": 3, "senderIdApproved": "true", "withinBatchLimit": 1})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(smsQuestion(object(c.preview)).canSend, c.canSend) << c.name;

    // This reply has no batch flag, yet the text still says that sending is enabled: the closing
    // sentence follows the Sender ID flag, whereas canSend also needs the other conditions.
    EXPECT_EQ(smsQuestion(object(R"({"eligible": 3, "alreadyNotified": 2, "estimatedSmsUnits": 3,
                                     "senderIdApproved": true})"))
                  .text,
              QStringLiteral("Eligible guardians not previously notified: 3\n"
                             "Previously notified or reserved: 2\n"
                             "Estimated SMS units: 3\n\n"
                             "Parents receive only a notification to sign into the portal, not "
                             "scores. Sending is enabled, subject to gateway configuration."));
    // With an empty reply every count falls back to 0 and the Sender ID is taken as not approved.
    EXPECT_EQ(smsQuestion(object("{}")).text,
              QStringLiteral("Eligible guardians not previously notified: 0\n"
                             "Previously notified or reserved: 0\n"
                             "Estimated SMS units: 0\n\n"
                             "Parents receive only a notification to sign into the portal, not "
                             "scores. Hubtel Sender ID approval is pending. Preview only."));
    EXPECT_EQ(smsSubmittedText(object(R"({"submitted": 2, "failed": 0, "duplicates": 1})")),
              QStringLiteral("SMS submissions: 2; failed: 0; duplicates: 1. Delivery is not "
                             "confirmed."));
}

// From 760 wide all five tiles share a row, even at double text size. Below that, larger text can
// cost a column: at 600 wide, two columns hold at a scale of 1.25 and become one at 1.29. At a
// scale of 1.0 the step from two columns to one lies between 360 and 359.
TEST(ResultsFigures, SummaryTilesShareARowByWidthAndTextScale) {
    const struct {
        int width;
        qreal textScale;
        int columns;
    } cases[] = {
        {1280, 1.0, 5}, {760, 2.0, 5},  {759, 1.0, 2}, {360, 1.0, 2}, {359, 1.0, 1},
        {600, 1.25, 2}, {600, 1.29, 1}, {600, 1.5, 1}, {600, 0.8, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summaryColumns(c.width, c.textScale), c.columns)
            << c.width << " at " << c.textScale;
}
