// The analytics service against the local backend: the lists of the filters, the opening, and
// the snapshot of a fixture school, whole and narrowed to one class, and of a class of hundreds.
#include "app/core/common/friendly_error.h"
#include "app/core/results/analytics_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/analytics_school.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::results::AnalyticsService;

// Six significant digits keep the expected texts short and free of binary rounding noise: 511 / 9
// becomes "56.7778". A value that is not a number reads as 0.
QString number(const QJsonValue& value) {
    return QString::number(value.toDouble(), 'g', 6);
}

// A figure as one line: numbers to six digits, rows as their named fields joined by "; ".
QString describe(const QJsonObject& snapshot, const QString& key) {
    const QJsonValue value = snapshot.value(key);
    if (!value.isArray())
        return number(value);
    // The order of the names here sets the order in the text, so a grade row reads "1 2" for grade
    // 1 with a count of 2. A list figure without an entry here would give only empty rows, so a
    // new one needs its fields added.
    const QHash<QString, QStringList> fields{
        {QStringLiteral("subject_performance"), {"subject", "average", "entries"}},
        {QStringLiteral("grade_distribution"), {"grade", "count"}},
        {QStringLiteral("learners"), {"name", "average", "subjects"}},
        {QStringLiteral("trend"), {"term", "average"}},
    };
    QStringList rows;
    for (const QJsonValue& row : value.toArray()) {
        QStringList parts;
        for (const QString& field : fields.value(key)) {
            const QJsonValue part = row.toObject().value(field);
            // Text fields such as the grade go in as they are; passing them to number() would turn
            // them into 0.
            parts.append(part.isString() ? part.toString() : number(part));
        }
        rows.append(parts.join(QLatin1Char(' ')));
    }
    return rows.join(QStringLiteral("; "));
}

// A row without a name adds an empty text, so it still shows up as a difference in the comparison.
QStringList namesOf(const QJsonArray& rows) {
    QStringList names;
    for (const QJsonValue& row : rows)
        names.append(row.toObject().value(QStringLiteral("name")).toString());
    return names;
}

// The lists are compared in order, since their order is part of what the filters promise.
TEST(AnalyticsService, FiltersListYearsHighestNameFirstActiveClassesAndLatestTermFirst) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Lists School"));
    AnalyticsService service(*made.school.admin.client);
    EXPECT_EQ(namesOf(runTask(service.years())),
              (QStringList{QStringLiteral("2026/2027"), QStringLiteral("2025/2026")}));
    EXPECT_EQ(namesOf(runTask(service.classes())),
              (QStringList{QStringLiteral("Basic 8"), QStringLiteral("Basic 7")}));
    EXPECT_EQ(namesOf(runTask(service.terms(made.year))),
              (QStringList{QStringLiteral("Term 2"), QStringLiteral("Term 1")}));
    // A year without terms gives an empty list and not a failure.
    EXPECT_TRUE(runTask(service.terms(made.previousYear)).isEmpty());

    const auto nobody = signedOutClient();
    AnalyticsService signedOut(*nobody);
    // Signed out, each of these calls must fail with the same sentence for the user, not return an
    // empty list or a snapshot of zeros.
    for (const QString& sentence :
         {failureOf(signedOut.years()), failureOf(signedOut.terms(made.year)),
          failureOf(signedOut.snapshot(made.year, made.term2, std::nullopt))})
        EXPECT_EQ(sentence, QStringLiteral("Please sign in."));
}

// Both snapshots use the same year and term and differ only in the class, so a figure that ignores
// the class shows up in the second column.
TEST(AnalyticsService, SnapshotOfTheSchoolAndOfOneClass) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Figures School"));
    AnalyticsService service(*made.school.admin.client);
    const QJsonObject school = runTask(service.snapshot(made.year, made.term2, std::nullopt));
    const QJsonObject basic7 = runTask(service.snapshot(made.year, made.term2, made.basic7));
    // The figures can be checked against each other. The subjects of the school add up to 3 x
    // 66.6667 + 5 x 62.2 = 511 over 8 entries, which is the trend's 63.875, while the average
    // divides the same 511 by 9 approved results and gives 56.7778. For Basic 7 the sum is 325: 65
    // over 5 entries and 54.1667 over 6 results.
    const struct {
        const char* key;
        const char* school;
        const char* basic7;
    } cases[] = {
        {"students", "5", "3"},
        {"enrolments", "5", "3"},
        {"teachers", "2", "1"},
        {"classes", "2", "1"},
        {"approved_results", "9", "6"},
        {"average", "56.7778", "54.1667"},
        {"attendance_rate", "90", "85"},
        {"recorded_days", "60", "60"},
        {"complete_learners", "1", "0"},
        {"subject_performance", "Science 66.6667 3; Mathematics 62.2 5",
         "Science 67 2; Mathematics 63.6667 3"},
        {"grade_distribution", "1 2; 2 2; 3 1; 4 1; 5 2; 6 0; 7 0; 8 0; 9 0",
         "1 2; 2 1; 3 0; 4 1; 5 1; 6 0; 7 0; 8 0; 9 0"},
        {"learners",
         "Ama Owusu 79 2; Yaw Asare 68 2; Kofi Mensah 64 1; Esi Badu 51.5 2; Akua Boateng 50 1",
         "Ama Owusu 79 2; Kofi Mensah 64 1; Esi Badu 51.5 2"},
        {"trend", "Term 2 63.875; Term 1 58", "Term 2 65; Term 1 50"},
    };
    // As many figures as there are cases below, so none goes unchecked.
    EXPECT_EQ(school.size(), 13);
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(describe(school, key), QString::fromUtf8(c.school)) << c.key;
        EXPECT_EQ(describe(basic7, key), QString::fromUtf8(c.basic7)) << c.key << " of Basic 7";
    }
}

// Opening the page reads the lists with the shown year's terms, then the figures of the chosen
// term, else of the one that starts last: the same lists, terms and figures as reading them one
// after the other.
TEST(AnalyticsService, TheOpeningShowsTheChosenOrCurrentYearWithItsTermsAndFigures) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Opening School"));
    AnalyticsService service(*made.school.admin.client);
    // Makes one year the only current one of the school. The flags are cleared first; the other
    // way round, the clearing would also remove the flag just set.
    const auto makeCurrent = [&](const QString& year) {
        TestBackend::get().sql(QStringLiteral("update public.academic_years set is_current = false "
                                              "where school_id = $1::uuid returning id"),
                               {made.school.id});
        TestBackend::get().sql(QStringLiteral("update public.academic_years set is_current = true "
                                              "where id = $1::uuid returning id"),
                               {year});
    };
    // The year, term and classId are what the page asks for, and shownYear and shownTerm what it
    // must show. The previous year has no terms, so both cases that show it expect no term; in the
    // last one it is chosen by its flag alone, although 2026/2027 comes first in the list.
    const struct {
        const char* name;
        QString current;
        std::optional<QString> year;
        std::optional<QString> term;
        std::optional<QString> classId;
        QString shownYear;
        std::optional<QString> shownTerm;
    } cases[] = {
        {"the latest term of the current year", made.year, std::nullopt, std::nullopt, std::nullopt,
         made.year, made.term2},
        {"a chosen term of one class", made.year, made.year, made.term1, made.basic7, made.year,
         made.term1},
        {"a chosen year without terms", made.year, made.previousYear, std::nullopt, std::nullopt,
         made.previousYear, std::nullopt},
        {"the current year, although another name sorts higher", made.previousYear, std::nullopt,
         std::nullopt, std::nullopt, made.previousYear, std::nullopt},
    };
    for (const auto& c : cases) {
        // The flag stays in the database from one case to the next, so each case has to set its
        // own current year before the opening is read.
        makeCurrent(c.current);
        const app::results::AnalyticsOpening opened =
            runTask(service.opening(c.year, c.term, c.classId));
        // The expected lists are read through the service's separate calls, not written out, so
        // the test holds the opening to the same content and order as those calls.
        EXPECT_EQ(opened.years, runTask(service.years())) << c.name;
        EXPECT_EQ(opened.classes, runTask(service.classes())) << c.name;
        EXPECT_EQ(opened.year, c.shownYear) << c.name;
        EXPECT_EQ(namesOf(opened.terms), namesOf(runTask(service.terms(c.shownYear)))) << c.name;
        EXPECT_EQ(opened.term, c.shownTerm) << c.name;
        // A year without terms is no failure: the opening then has neither a snapshot nor a
        // message.
        EXPECT_FALSE(opened.figuresFailure) << c.name;
        // Leaves the case before the lines below use the value of shownTerm, which is not set
        // here.
        if (!c.shownTerm) {
            EXPECT_FALSE(opened.snapshot) << c.name;
            continue;
        }
        // Must stop the test when there is no snapshot, because the next line dereferences it.
        ASSERT_TRUE(opened.snapshot) << c.name;
        EXPECT_EQ(*opened.snapshot, runTask(service.snapshot(c.shownYear, *c.shownTerm, c.classId)))
            << c.name;
    }

    const auto nobody = signedOutClient();
    AnalyticsService signedOut(*nobody);
    // Signed out, the opening as a whole fails; it does not return a result that carries the
    // message in figuresFailure.
    EXPECT_EQ(failureOf(signedOut.opening(made.year, std::nullopt, std::nullopt)),
              QStringLiteral("Please sign in."));
}

TEST(AnalyticsService, SnapshotOfAClassOfHundredsOfLearners) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Large School"));
    const int added = 450;
    // The names "Learner 1" to "Learner 450" are how the next two statements find these students
    // again, so this one has to run first and the prefix must stay the same in all three. The
    // count is passed as text and cast to an integer in the query.
    TestBackend::get().sql(
        QStringLiteral("insert into public.students (school_id, full_name) "
                       "select $1::uuid, 'Learner ' || n from generate_series(1, $2::integer) n "
                       "returning id"),
        {made.school.id, QString::number(added)});
    // Every added learner goes into Basic 8 for the shown year, so the snapshot narrowed to that
    // class has to take in all of them.
    TestBackend::get().sql(
        QStringLiteral(
            "insert into public.student_enrolments "
            "(school_id, student_id, class_id, academic_year_id) "
            "select $1::uuid, s.id, $2::uuid, $3::uuid from public.students s "
            "where s.school_id = $1::uuid and s.full_name like 'Learner %' returning id"),
        {made.school.id, made.basic8, made.year});
    // Each added learner has 30 of 40 days in the shown term, a rate of 75 percent that differs
    // from the full attendance of the two learners already in the class.
    TestBackend::get().sql(
        QStringLiteral(
            "insert into public.attendance_records "
            "(school_id, student_id, term_id, present_days, school_days) "
            "select $1::uuid, s.id, $2::uuid, 30, 40 from public.students s "
            "where s.school_id = $1::uuid and s.full_name like 'Learner %' returning id"),
        {made.school.id, made.term2});

    AnalyticsService service(*made.school.admin.client);
    const QJsonObject basic8 = runTask(service.snapshot(made.year, made.term2, made.basic8));
    // The two learners of the fixture school plus the 450 added ones make 452; a list cut short on
    // the way would give fewer.
    EXPECT_EQ(basic8.value(QStringLiteral("students")).toInt(), 2 + added);
    // The first two learners bring 60 of 60 days, so the rate is 13560 / 18060, about 75.08
    // percent. Leaving out even some of the added rows would move it by far more than the
    // tolerance. The 60.0 keeps the division in floating point.
    EXPECT_NEAR(basic8.value(QStringLiteral("attendance_rate")).toDouble(),
                (60.0 + added * 30) / (60.0 + added * 40) * 100, 1e-9);
    // The added learners have no results, so they count as students but do not enter the ranking.
    EXPECT_EQ(describe(basic8, QStringLiteral("learners")),
              QStringLiteral("Yaw Asare 68 2; Akua Boateng 50 1"));
}

} // namespace
} // namespace velmora::test
