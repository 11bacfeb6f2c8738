// What the report card page works out from its rows: the current term by calendar date, the
// readiness sentence, the classes and learners of a class batch and its progress.
#include "app/core/reports/report_card_rules.h"
#include "tests/support/qt_printers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

namespace rules = app::reports::report_card_rules;

// Builds one term row in the shape the rules read. The id doubles as the name, so a label can be
// foretold from the id, and both dates are QJsonValue so that a case can pass null for a date that
// was never set.
QJsonObject term(const char* id, const QJsonValue& start, const QJsonValue& end) {
    return {{"id", id},
            {"name", id},
            {"start_date", start},
            {"end_date", end},
            {"academic_years", QJsonObject{{"name", "2026/2027"}}}};
}

TEST(ReportCardRules, TheCurrentTermContainsTodayByCalendarDate) {
    // The list is out of date order on purpose. "second" stands before "first", so falling back to
    // the head of the list gives a different answer from picking the earliest term.
    const QJsonArray terms{term("second", "2027-01-12", "2027-04-09"),
                           term("first", "2026-09-08", "2026-12-18"),
                           term("undated", QJsonValue(), QJsonValue()),
                           term("open-ended", "2027-05-04", QJsonValue())};
    struct Case {
        const char* what;
        QDate today;
        const char* expected;
    };
    // Each case that expects "second" outside its dates is the fallback at work. 2026-12-19 lies
    // in the gap between two terms, and 2027-06-01 comes after the start of "open-ended" on
    // 2027-05-04, yet a term with no end is passed over and the head of the list is returned.
    const QList<Case> cases{
        {"the first day", QDate(2026, 9, 8), "first"},
        {"a day inside", QDate(2026, 10, 1), "first"},
        {"the last day counts as current", QDate(2026, 12, 18), "first"},
        {"the last day of the term listed first", QDate(2027, 4, 9), "second"},
        {"the day after a term: the first in the list", QDate(2026, 12, 19), "second"},
        {"an open-ended term is never current", QDate(2027, 6, 1), "second"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::currentTermId(terms, c.today), QString::fromLatin1(c.expected)) << c.what;

    // An end given with a time still names its whole day.
    const QJsonArray timed{term("other", "2025-01-01", "2025-02-01"),
                           term("timed", "2026-09-08", "2026-12-18T00:00:00Z")};
    // "other" stands first, so a wrong comparison would show up as the fallback. Only the date
    // part of the end may count for 2026-12-18 to be inside the term.
    EXPECT_EQ(rules::currentTermId(timed, QDate(2026, 12, 18)), QStringLiteral("timed"));
    // With no terms there is no head of the list to fall back on, so the id is empty.
    EXPECT_EQ(rules::currentTermId(QJsonArray(), QDate(2026, 12, 18)), QString());
    EXPECT_EQ(rules::termLabel(terms.first().toObject()), QStringLiteral("2026/2027 · second"));
    // A missing year leaves its half of the label empty, and the separator stays.
    EXPECT_EQ(rules::termLabel(QJsonObject{{"name", "Term 1"}}), QStringLiteral(" · Term 1"));
}

TEST(ReportCardRules, ReadinessAndPublication) {
    const QJsonObject ready{
        {"summary", QJsonObject{{"subjects", 9}, {"approved", 9}, {"ready", true}}}};
    const QJsonObject partly{
        {"summary", QJsonObject{{"subjects", 9}, {"approved", 7}, {"ready", false}}}};
    EXPECT_TRUE(rules::isReady(ready));
    EXPECT_FALSE(rules::isReady(partly));
    // A report without a summary counts as not ready, so a missing answer can't open the way to
    // publication.
    EXPECT_FALSE(rules::isReady(QJsonObject{}));
    EXPECT_EQ(rules::readinessText(ready),
              QStringLiteral("All 9 subject results are approved. This report is ready for "
                             "publication."));
    EXPECT_EQ(rules::readinessText(partly),
              QStringLiteral("7 of 9 subject results are approved. Approve every required result "
                             "before final publication."));
    // One subject is spoken of in the singular.
    const QJsonObject one{
        {"summary", QJsonObject{{"subjects", 1}, {"approved", 1}, {"ready", true}}}};
    // Noun and verb follow the number of subjects, not the number approved: 0 of 1 reads "result
    // is", while 0 of 0 below reads "results are".
    const QJsonObject noneOfOne{
        {"summary", QJsonObject{{"subjects", 1}, {"approved", 0}, {"ready", false}}}};
    EXPECT_EQ(rules::readinessText(one),
              QStringLiteral("The 1 subject result is approved. This report is ready for "
                             "publication."));
    EXPECT_EQ(rules::readinessText(noneOfOne),
              QStringLiteral("0 of 1 subject result is approved. Approve every required result "
                             "before final publication."));
    // Missing counts are read as zero, and the missing ready flag selects the sentence that asks
    // for approval.
    EXPECT_EQ(rules::readinessText(QJsonObject{}),
              QStringLiteral("0 of 0 subject results are approved. Approve every required result "
                             "before final publication."));

    // A report is published when its details hold a time that is not null. Details of the wrong
    // type read as unpublished rather than failing.
    EXPECT_TRUE(rules::isPublished({{"details", QJsonObject{{"published_at", "2026-12-19"}}}}));
    EXPECT_FALSE(rules::isPublished({{"details", QJsonObject{{"published_at", QJsonValue()}}}}));
    EXPECT_FALSE(rules::isPublished({{"details", "not a map"}}));

    // Shown in the machine's zone, whatever it is: the pattern is what stays.
    const QRegularExpression shown(
        QStringLiteral("^Published (18|19|20) Dec 2026, ([1-9]|1[0-2]):(05|35|50|20) (AM|PM)$"));
    // The minutes depend on the zone's offset. 12:05 UTC keeps 05 in a whole-hour zone, becomes 35
    // with a half-hour offset and 17:50 at +5:45; at +14 it is 2:05 AM on the 20th.
    EXPECT_TRUE(shown.match(rules::publishedLine("2026-12-19T12:05:00.000Z")).hasMatch())
        << rules::publishedLine("2026-12-19T12:05:00.000Z").toStdString();
    // Text that is no timestamp is kept as it stands after the word Published.
    EXPECT_EQ(rules::publishedLine("last week"), QStringLiteral("Published last week"));

    EXPECT_EQ(rules::statusText("approved"), QStringLiteral("Approved"));
    EXPECT_EQ(rules::statusText("pending"), QStringLiteral("Pending"));
    EXPECT_EQ(rules::statusText("not_created"), QStringLiteral("Not created"));
    // A status without wording of its own passes through unchanged, small first letter included,
    // while null becomes a dash.
    EXPECT_EQ(rules::statusText("calculated"), QStringLiteral("calculated"));
    EXPECT_EQ(rules::statusText(QJsonValue()), QStringLiteral("-"));
}

QJsonObject enrolment(const char* learner, const QJsonValue& klass) {
    QJsonObject row{{"student_id", learner},
                    {"students", QJsonObject{{"full_name", QString::fromLatin1(learner)}}}};
    // Undefined leaves the key out altogether. QJsonValue() is null, not Undefined, so the row for
    // "nobody" has the key with a null in it.
    if (!klass.isUndefined())
        row.insert("classes", klass);
    return row;
}

TEST(ReportCardRules, ClassesAndLearnersOfABatch) {
    const QJsonArray learners{
        enrolment("ama", QJsonObject{{"id", "b7"}, {"name", "Basic 7"}}),
        enrolment("esi", QJsonObject{{"id", "b8"}, {"name", "Basic 8"}}),
        enrolment("nobody", QJsonValue()),
        enrolment("kofi", QJsonObject{{"id", "b7"}, {"name", "Basic 7 Gold"}}),
    };
    // One pair comes out for each class id. b7 occurs twice under two names and the later row's
    // name wins; the row with a null class adds no pair.
    const QList<std::pair<QString, QString>> classes{{"b7", "Basic 7 Gold"}, {"b8", "Basic 8"}};
    EXPECT_EQ(rules::classesOf(learners), classes);
    // Learners are matched by class id, so kofi belongs to b7 although his row names the class
    // differently.
    EXPECT_EQ(rules::learnerIdsOf(learners, "b7"), QStringList({"ama", "kofi"}));
    EXPECT_TRUE(rules::classesOf(QJsonArray()).isEmpty());
    // The label takes the class name from the learner's own row, hence "Basic 7" and not the name
    // classesOf settled on.
    EXPECT_EQ(rules::learnerLabel(learners.first().toObject()), QStringLiteral("ama · Basic 7"));

    struct Case {
        int offset;
        int count;
        const char* label;
    };
    // A batch holds up to 100 learners. The first number is the offset plus one and the last is
    // the smaller of offset plus 100 and the count, so offset 200 of 250 gives 201–250.
    const QList<Case> cases{{0, 250, "Preparing learners 1–100 of 250…"},
                            {100, 250, "Preparing learners 101–200 of 250…"},
                            {200, 250, "Preparing learners 201–250 of 250…"},
                            {0, 100, "Preparing learners 1–100 of 100…"},
                            {100, 120, "Preparing learners 101–120 of 120…"}};
    for (const Case& c : cases)
        EXPECT_EQ(rules::batchProgress(c.offset, c.count), QString::fromUtf8(c.label));
}

} // namespace
} // namespace velmora::test
