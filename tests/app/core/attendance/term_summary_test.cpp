// The term summary of a class computed from its daily register, as a table of registers: present,
// late and absent days, a learner enrolled mid-term, days outside the term, a day marked twice.
#include "app/core/attendance/term_summary.h"
#include "tests/support/qt_printers.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace velmora::app::attendance;

namespace {

// Builds small registers and enrolment lists as JSON, runs them through termSummary with fixed
// term bounds and compares the result as plain text. linesOf turns each LearnerTerm into one line,
// so a whole expected summary can be written as a short list of strings. The denominator of a rate
// is the number of distinct in-term days on which the register holds a row for anyone, not the
// learner's own number of rows. The second test leaves the register empty and looks only at the
// order and identity of the lines.
const QDate termStart(2026, 9, 8);
// Both bounds belong to the term: rows dated 8 September and 18 December count, while those of 7
// September and 19 December do not.
const QDate termEnd(2026, 12, 18);

// The id is written twice, on the row and inside the nested students object. Name and code are
// JSON values rather than strings so that a test can pass null, which is also what an omitted code
// becomes.
QJsonObject enrolment(const QString& id, const QJsonValue& name, const QJsonValue& code = {}) {
    return {{QStringLiteral("student_id"), id},
            {QStringLiteral("students"), QJsonObject{{QStringLiteral("id"), id},
                                                     {QStringLiteral("full_name"), name},
                                                     {QStringLiteral("student_code"), code}}}};
}

// "learner day status" lines.
QJsonArray register_(std::initializer_list<const char*> lines) {
    QJsonArray rows;
    for (const char* line : lines) {
        // Exactly one space must separate the words, because split keeps empty parts and a double
        // space would shift the date and status.
        const QStringList parts = QString::fromUtf8(line).split(QLatin1Char(' '));
        // at() needs the learner and the day to be there, while value(2) gives an empty status
        // when the third word is left out.
        rows.append(QJsonObject{{QStringLiteral("student_id"), parts.at(0)},
                                {QStringLiteral("attendance_date"), parts.at(1)},
                                {QStringLiteral("status"), parts.value(2)}});
    }
    return rows;
}

// "name attended/absent/recorded rate" per line, in the summary's order.
QStringList linesOf(const QList<LearnerTerm>& summary) {
    QStringList lines;
    // The rate goes in last because its text carries a percent sign, which a later arg call would
    // otherwise scan for place markers.
    for (const LearnerTerm& line : summary)
        lines.append(QStringLiteral("%1 %2/%3/%4 %5")
                         .arg(line.name)
                         .arg(line.attendedDays)
                         .arg(line.absentDays)
                         .arg(line.recordedDays)
                         .arg(rateText(line.rate)));
    return lines;
}

// The ids "a" and "k" must match the first word of the register lines, since that is how a row
// finds its learner.
const QJsonArray ama = {enrolment(QStringLiteral("a"), QStringLiteral("Ama"))};
const QJsonArray amaAndKofi = {enrolment(QStringLiteral("a"), QStringLiteral("Ama")),
                               enrolment(QStringLiteral("k"), QStringLiteral("Kofi"))};

} // namespace

TEST(TermSummary, CountsAttendedAbsentAndRecordedDays) {
    struct Case {
        const char* what;
        QJsonArray enrolments;
        QJsonArray days;
        QStringList expected;
    };
    // In the second case Kofi has no row on 8 September, but Ama's row makes it a recorded day, so
    // he gets 0 attended, 1 absent and 2 recorded. In the case of the day marked twice, the later
    // "late" replaces "absent"; keeping the first row would give 1/1/2 instead of 2/0/2.
    const QList<Case> cases{
        {"present and late attend, absent does not",
         amaAndKofi,
         register_({"a 2026-09-08 present", "a 2026-09-09 late", "a 2026-09-10 absent",
                    "k 2026-09-08 absent", "k 2026-09-09 present", "k 2026-09-10 present"}),
         {"Ama 2/1/3 66.7%", "Kofi 2/1/3 66.7%"}},
        {"a day the learner was not marked lowers the rate without counting as an absence",
         amaAndKofi,
         register_({"a 2026-09-08 present", "a 2026-09-09 present", "k 2026-09-09 absent"}),
         {"Ama 2/0/2 100.0%", "Kofi 0/1/2 0.0%"}},
        {"a learner enrolled mid-term has the class's days, those before too",
         amaAndKofi,
         register_({"a 2026-09-08 present", "a 2026-09-09 present", "a 2026-10-05 present",
                    "a 2026-10-06 present", "k 2026-10-05 present", "k 2026-10-06 late"}),
         {"Ama 4/0/4 100.0%", "Kofi 2/0/4 50.0%"}},
        {"days outside the term count for nothing, its first and last days do",
         ama,
         register_({"a 2026-09-07 absent", "a 2026-09-08 present", "a 2026-12-18 absent",
                    "a 2026-12-19 present"}),
         {"Ama 1/1/2 50.0%"}},
        {"a day marked twice counts once, as saved last",
         ama,
         register_({"a 2026-09-08 absent", "a 2026-09-08 late", "a 2026-09-09 present"}),
         {"Ama 2/0/2 100.0%"}},
        {"another status counts for nothing, but its day is recorded",
         ama,
         register_({"a 2026-09-08 excused", "a 2026-09-09 present"}),
         {"Ama 1/0/2 50.0%"}},
        {"a learner who left still makes a recorded day, and has no line",
         ama,
         register_({"gone 2026-09-08 present", "a 2026-09-09 present"}),
         {"Ama 1/0/2 50.0%"}},
        {"no day recorded: rate 0 without a division by zero",
         amaAndKofi,
         {},
         {"Ama 0/0/0 0.0%", "Kofi 0/0/0 0.0%"}},
        {"a class without learners has no lines", {}, register_({"a 2026-09-08 present"}), {}},
    };
    // The lists are compared in order, so a case with two learners also checks that Ama comes
    // before Kofi.
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(termSummary(c.enrolments, c.days, termStart, termEnd)), c.expected)
            << c.what;
}

TEST(TermSummary, SortsByNameIgnoringCaseWithTheNamelessFirst) {
    // The input order differs from the expected one, so returning the enrolments as given would
    // fail. Learner 3 has a null name, which is treated as empty text.
    const QJsonArray enrolments{
        enrolment(QStringLiteral("1"), QStringLiteral("kwame")),
        enrolment(QStringLiteral("2"), QStringLiteral("Ama"), QStringLiteral("B7-01")),
        enrolment(QStringLiteral("3"), QJsonValue()),
        enrolment(QStringLiteral("4"), QStringLiteral("Kofi"))};
    const QList<LearnerTerm> summary = termSummary(enrolments, {}, termStart, termEnd);
    QStringList order;
    // The separators stay even when a part is empty, so "3::" shows that both the null name and
    // the null code came out as empty strings.
    for (const LearnerTerm& line : summary)
        order.append(line.studentId + QLatin1Char(':') + line.name + QLatin1Char(':') +
                     line.studentCode);
    EXPECT_EQ(order, (QStringList{QStringLiteral("3::"), QStringLiteral("2:Ama:B7-01"),
                                  QStringLiteral("4:Kofi:"), QStringLiteral("1:kwame:")}));
}
