// What the teacher assignments page shows of the school's rows, and the changes a bulk save sends.
#include "app/core/assignments/assignment_rules.h"

#include <gtest/gtest.h>

using namespace velmora::app::assignments;
namespace rules = assignment_rules;

namespace {

// Builds an assignment with its joined names, as the rules read them. The level is 7 whatever the
// class, so a test that depends on levels needs rows of its own.
QJsonObject row(const char* id, const char* teacher, const char* teacherName, const char* klass,
                const char* className, const char* subject, const char* subjectName,
                const char* year = "y1", const char* yearName = "2026/2027") {
    return {{"id", id},
            {"teacher_user_id", teacher},
            {"class_id", klass},
            {"subject_id", subject},
            {"academic_year_id", year},
            {"school_users", QJsonObject{{"full_name", teacherName}}},
            {"classes", QJsonObject{{"name", className}, {"level", 7}}},
            {"subjects", QJsonObject{{"name", subjectName}}},
            {"academic_years", QJsonObject{{"name", yearName}}}};
}

// One teacher has the same subject in two classes; the other has the same class and subject in two
// years. The rows a3 and a4 thus differ only in id and year, which lets the tests tell a count of
// rows from a count of distinct ids.
const QJsonArray kRows{
    row("a1", "t1", "Ama Owusu", "c7", "Basic 7", "s1", "Mathematics"),
    row("a2", "t1", "Ama Owusu", "c8", "Basic 8", "s1", "Mathematics"),
    row("a3", "t2", "Kofi Mensah", "c7", "Basic 7", "s2", "Science"),
    row("a4", "t2", "Kofi Mensah", "c7", "Basic 7", "s2", "Science", "y0", "2025/2026")};

// Keeps the order of the rows, so comparing the result also checks that filtering does not reorder
// them.
QStringList ids(const QList<QJsonObject>& rows) {
    QStringList result;
    for (const QJsonObject& r : rows)
        result.append(r.value("id").toString());
    return result;
}

} // namespace

TEST(AssignmentRules, StatisticsCountEveryRowAndDistinctIds) {
    // a4 repeats the teacher, class and subject of a3, so it raises the number of assignments and
    // none of the other figures.
    const rules::Statistics figures = rules::statistics(kRows);
    EXPECT_EQ(figures.assignments, 4);
    EXPECT_EQ(figures.teachers, 2);
    EXPECT_EQ(figures.classes, 2);
    EXPECT_EQ(figures.subjects, 2);
}

TEST(AssignmentRules, FiltersAndSearch) {
    struct Case {
        rules::Filter filter;
        QStringList rows;
    };
    // The filter's fields are teacher, class, year and search. An empty field lets everything
    // through, and those that are set must hold together, so t1 with "science" finds nothing. The
    // search ignores case and outer spaces, and "AMA owusu BASIC" matches although it spans the
    // teacher's name and the class name.
    const QList<Case> cases{
        {{}, {"a1", "a2", "a3", "a4"}},
        {{"t2", "", "", ""}, {"a3", "a4"}},
        {{"", "c7", "y1", ""}, {"a1", "a3"}},
        {{"", "", "", "basic 7"}, {"a1", "a3", "a4"}},
        {{"", "", "", "   "}, {"a1", "a2", "a3", "a4"}},
        {{"", "", "y1", "  AMA owusu BASIC "}, {"a1", "a2"}},
        {{"", "", "", "2025/2026"}, {"a4"}},
        {{"t1", "", "", "science"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(rules::filtered(kRows, c.filter)), c.rows) << c.filter.search.toStdString();
}

TEST(AssignmentRules, Texts) {
    EXPECT_EQ(rules::countText(1), QStringLiteral("1 assignment"));
    EXPECT_EQ(rules::countText(2), QStringLiteral("2 assignments"));
    // Zero takes the plural; the singular is for exactly one.
    EXPECT_EQ(rules::selectionText(0), QStringLiteral("0 assignments selected"));
    EXPECT_EQ(rules::avatarLetter(QStringLiteral("  ama")), QStringLiteral("A"));
    // A name of nothing but spaces has no first letter once trimmed, so a question mark stands in.
    EXPECT_EQ(rules::avatarLetter(QStringLiteral("   ")), QStringLiteral("?"));
    EXPECT_EQ(rules::removalText(kRows.at(0).toObject()),
              QStringLiteral("Ama Owusu will no longer be assigned Mathematics for Basic 7 in "
                             "2026/2027."));
    const QJsonArray teachers{QJsonObject{{"id", "t1"}, {"full_name", "Ama Owusu"}}};
    const QJsonArray years{QJsonObject{{"id", "y1"}, {"name", "2026/2027"}}};
    EXPECT_EQ(rules::dialogTitle("t1", teachers), QStringLiteral("Assignments · Ama Owusu"));
    // An id that is not in the list falls back to a general word instead of leaving the title
    // unfinished. The year line does the same, which is why its text repeats itself below.
    EXPECT_EQ(rules::dialogTitle("gone", teachers), QStringLiteral("Assignments · Teacher"));
    EXPECT_EQ(rules::dialogYearLine("y1", years), QStringLiteral("Academic year: 2026/2027"));
    EXPECT_EQ(rules::dialogYearLine("gone", years), QStringLiteral("Academic year: Academic year"));
}

TEST(AssignmentRules, TheBulkTeacherAndYearAreKeptOrChosenAgain) {
    const QJsonArray teachers{QJsonObject{{"id", "t1"}}, QJsonObject{{"id", "t2"}}};
    const QJsonArray years{QJsonObject{{"id", "y2"}, {"is_current", false}},
                           QJsonObject{{"id", "y1"}, {"is_current", true}}};
    // A choice still in the list is kept; otherwise the first teacher is taken, and an empty list
    // gives an empty id.
    EXPECT_EQ(rules::bulkTeacher("t2", teachers), QStringLiteral("t2"));
    EXPECT_EQ(rules::bulkTeacher("gone", teachers), QStringLiteral("t1"));
    EXPECT_EQ(rules::bulkTeacher("", QJsonArray{}), QString());
    EXPECT_EQ(rules::bulkYear("y2", years), QStringLiteral("y2"));
    // y1 wins although y2 is listed first, because it is marked current. When no year is marked,
    // as in the next check, the first one is taken.
    EXPECT_EQ(rules::bulkYear("", years), QStringLiteral("y1"));
    EXPECT_EQ(rules::bulkYear("", QJsonArray{QJsonObject{{"id", "y9"}}}), QStringLiteral("y9"));
    // Unlike the bulk choices above, a kept id has no fallback to the first row, since an empty
    // filter is a valid state.
    EXPECT_EQ(rules::keptId("c7", QJsonArray{QJsonObject{{"id", "c8"}}}), QString())
        << "a filter on a class that is gone is cleared";
}

TEST(AssignmentRules, ABulkSaveSendsOnlyWhatChanged) {
    // Maps "class::subject" to the id of the assignment row for one teacher in one year: c7::s1 to
    // a1 and c8::s1 to a2. The ids are needed later to name the rows to remove.
    const QMap<QString, QString> existing = rules::existingPairs(kRows, "t1", "y1");
    EXPECT_EQ(existing.keys(), QStringList({"c7::s1", "c8::s1"}));

    // One pair unticked, one ticked, and a pair of an archived class kept without being shown.
    const rules::Changes changes =
        rules::changes(existing, {"c7::s1", "c7::s2", "c8::s1::x", "broken"});
    EXPECT_EQ(changes.removedIds, QStringList({"a2"}));
    ASSERT_EQ(changes.added.size(), 1);
    EXPECT_EQ(changes.added.first(), std::make_pair(QStringLiteral("c7"), QStringLiteral("s2")));

    EXPECT_TRUE(rules::changes(existing, existing.keys()).isEmpty());
    EXPECT_TRUE(rules::changes({}, {}).isEmpty()) << "a teacher without pairs, nothing ticked";
}

TEST(AssignmentRules, TheDialogOffersActiveClassesAndTheirActiveSubjects) {
    // Only an explicit false hides a class: c9 has no active flag and is still offered.
    const QJsonArray classes{QJsonObject{{"id", "c7"}, {"active", true}},
                             QJsonObject{{"id", "c8"}, {"active", false}},
                             QJsonObject{{"id", "c9"}}};
    EXPECT_EQ(ids(rules::activeClasses(classes)), QStringList({"c7", "c9"}));
    // The flag belongs to the link between class and subject, not to the subject inside it. A link
    // without a flag counts as active, and one whose subject is null is skipped even when active.
    const QJsonArray links{QJsonObject{{"active", true}, {"subjects", QJsonObject{{"id", "s1"}}}},
                           QJsonObject{{"active", false}, {"subjects", QJsonObject{{"id", "s2"}}}},
                           QJsonObject{{"subjects", QJsonObject{{"id", "s3"}}}},
                           QJsonObject{{"active", true}, {"subjects", QJsonValue()}}};
    EXPECT_EQ(ids(rules::offeredSubjects(links)), QStringList({"s1", "s3"}));
}

TEST(AssignmentRules, DuplicatesAreWordedAsThePageSays) {
    const QString sentence = QStringLiteral("That teacher assignment already exists.");
    // Both the database's own wording for a unique constraint and a message that says "already
    // exists" turn into the page's sentence. Other errors give nullopt, so a caller can tell that
    // there is nothing to replace.
    EXPECT_EQ(rules::duplicateSentence("duplicate key value violates unique constraint \"x_key\""),
              sentence);
    EXPECT_EQ(rules::duplicateSentence("Exception: This pair already exists"), sentence);
    EXPECT_EQ(rules::duplicateSentence("Select an active subject for this class."), std::nullopt);
}
