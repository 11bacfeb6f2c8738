/*
 * Checks how the marks page picks what to open and how it names it. A period is chosen from a list
 * by id and status, the teaching scope it belongs to is found by class, subject and year, and both
 * get labels from the names embedded in their rows. The functions work on plain JSON rows, and a
 * search without a match gives an empty optional.
 */
#include "app/core/assessment/marks_selection.h"

#include <gtest/gtest.h>

namespace velmora::app {
namespace {

QJsonObject period(const QString& id, const QString& status) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("status"), status}};
}

// Turns a missing row into "none", so one comparison covers both found and not found. A row that
// lacks an id would give an empty string instead.
QString idOf(const std::optional<QJsonObject>& row) {
    return row ? row->value(QStringLiteral("id")).toString() : QStringLiteral("none");
}

// A preferred period opens whatever its status: t3 is submitted and still beats the open t2. An id
// that is not in the list counts as no preference, and t2 is then taken as the first open one,
// although t3 comes first.
TEST(MarksSelection, OpensThePreferredPeriodElseTheFirstOpenElseTheFirst) {
    const QJsonArray periods{period(QStringLiteral("t3"), QStringLiteral("submitted")),
                             period(QStringLiteral("t2"), QStringLiteral("open")),
                             period(QStringLiteral("t1"), QStringLiteral("open"))};
    EXPECT_EQ(idOf(assessment::marks_selection::periodToOpen(periods, QStringLiteral("t3"))), "t3");
    EXPECT_EQ(idOf(assessment::marks_selection::periodToOpen(periods, QStringLiteral("elsewhere"))),
              "t2");
    EXPECT_EQ(idOf(assessment::marks_selection::periodToOpen(periods, std::nullopt)), "t2");
    const QJsonArray closed{period(QStringLiteral("a"), QStringLiteral("approved")),
                            period(QStringLiteral("b"), QStringLiteral("submitted"))};
    // With no open period the first row is used, so a list with rows still gives something to
    // show.
    EXPECT_EQ(idOf(assessment::marks_selection::periodToOpen(closed, std::nullopt)), "a");
    // An empty list gives no period, even when an id is preferred.
    EXPECT_EQ(idOf(assessment::marks_selection::periodToOpen({}, QStringLiteral("a"))), "none");
}

TEST(MarksSelection, APeriodBelongsToTheScopeOfItsClassSubjectAndYear) {
    const auto scope = [](const char* id, const char* classId, const char* subjectId,
                          const char* yearId) {
        // A scope holds its year directly, while a period holds it inside its embedded term, so
        // the match has to read two different places.
        return QJsonObject{{QStringLiteral("id"), QString::fromUtf8(id)},
                           {QStringLiteral("class_id"), QString::fromUtf8(classId)},
                           {QStringLiteral("subject_id"), QString::fromUtf8(subjectId)},
                           {QStringLiteral("academic_year_id"), QString::fromUtf8(yearId)}};
    };
    // s1 and s2 differ only in their year, so a match that ignored it would return s1 for the
    // period of y2.
    const QJsonArray scopes{scope("s1", "c1", "math", "y1"), scope("s2", "c1", "math", "y2"),
                            scope("s3", "c2", "math", "y2")};
    const auto periodOf = [](const char* classId, const char* yearId) {
        return QJsonObject{
            {QStringLiteral("class_id"), QString::fromUtf8(classId)},
            {QStringLiteral("subject_id"), QStringLiteral("math")},
            {QStringLiteral("terms"),
             QJsonObject{{QStringLiteral("academic_year_id"), QString::fromUtf8(yearId)}}}};
    };
    EXPECT_EQ(idOf(assessment::marks_selection::scopeOfPeriod(scopes, periodOf("c1", "y2"))), "s2");
    // Class c2 and year y1 both occur, but in different scopes; a partial match must not count.
    EXPECT_EQ(idOf(assessment::marks_selection::scopeOfPeriod(scopes, periodOf("c2", "y1"))),
              "none");
}

TEST(MarksSelection, LabelsJoinTheEmbeddedNames) {
    // The null year leaves its part empty but keeps the separator before it, so the label ends in
    // a dot and a space.
    const QJsonObject scope{{QStringLiteral("classes"),
                             QJsonObject{{QStringLiteral("name"), QStringLiteral("Basic 7")}}},
                            {QStringLiteral("subjects"),
                             QJsonObject{{QStringLiteral("name"), QStringLiteral("Mathematics")}}},
                            {QStringLiteral("academic_years"), QJsonValue()}};
    EXPECT_EQ(assessment::marks_selection::scopeLabel(scope),
              QStringLiteral("Basic 7 · Mathematics · "));
    const QJsonObject term{
        {QStringLiteral("terms"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Term 1")}}},
        {QStringLiteral("assessment_schemes"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Standard 30/70")}}}};
    EXPECT_EQ(assessment::marks_selection::periodLabel(term),
              QStringLiteral("Term 1 · Standard 30/70"));
}

} // namespace
} // namespace velmora::app
