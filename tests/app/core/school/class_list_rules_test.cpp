// What the classes page shows of its rows: levels, paging lines and the sentences of its
// dialogs.
#include "app/core/school/class_list_rules.h"

#include <gtest/gtest.h>

using namespace velmora::app;

// Search text covers the name and the level written as "Basic N". Pages are numbered from zero
// inside the code, while the lines shown count rows from one.
TEST(ClassListRules, LevelsArePartOfTheSearchAndPagesHoldEightRows) {
    // Covers the forms a level can take: integer, fraction, text and absent. The fraction 7.9 must
    // read as 7, not be rounded to 8.
    const QJsonArray rows = {QJsonObject{{"name", "Gold"}, {"level", 7}},
                             QJsonObject{{"name", "Basic 7 A"}, {"level", 7.9}},
                             QJsonObject{{"name", "Arts"}, {"level", "5"}},
                             QJsonObject{{"name", "No level"}}};
    struct Case {
        const char* query;
        QStringList names;
    };
    // Queries are trimmed and ignore case, and a blank one keeps all rows in their order. "b"
    // matches even Gold and Arts, because their levels add the word Basic. Arts is missing from
    // "basic 0", so a level given as text is not taken for an absent one.
    const QList<Case> cases = {
        {"", {"Gold", "Basic 7 A", "Arts", "No level"}},
        {"   ", {"Gold", "Basic 7 A", "Arts", "No level"}},
        {" BASIC 7 ", {"Gold", "Basic 7 A"}}, // a level read as a number is cut to an integer
        {"basic 0", {"No level"}},            // a row without a level counts as level 0
        {"b", {"Gold", "Basic 7 A", "Arts", "No level"}},
        {"ART", {"Arts"}},
        {"zz", {}},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const QJsonObject& row :
             school::class_list::filtered(rows, QString::fromUtf8(c.query)))
            names.append(row.value("name").toString());
        EXPECT_EQ(names, c.names) << c.query;
    }

    struct Paging {
        int page;
        int total;
        int pages;
        const char* line;
    };
    // On page 1 of 9 rows the first is 1 × 8 + 1 = 9, and the last is cut from 16 to the total,
    // giving 9–9. 16 rows fill two pages exactly, and the 17th opens a third.
    for (const Paging& p : QList<Paging>{{0, 9, 2, "Showing 1–8 of 9"},
                                         {1, 9, 2, "Showing 9–9 of 9"},
                                         {0, 16, 2, "Showing 1–8 of 16"},
                                         {2, 17, 3, "Showing 17–17 of 17"}}) {
        EXPECT_EQ(school::class_list::pageCount(p.total), p.pages);
        EXPECT_EQ(school::class_list::showingLine(p.page, p.total), QString::fromUtf8(p.line));
    }
    // An empty list has no pages at all, not one empty page, and exactly eight rows still fit on
    // one.
    EXPECT_EQ(school::class_list::pageCount(0), 0);
    EXPECT_EQ(school::class_list::pageCount(8), 1);
    EXPECT_EQ(school::class_list::countLine(1), QStringLiteral("1 class"));
    EXPECT_EQ(school::class_list::countLine(8), QStringLiteral("8 classes"));
}

TEST(ClassListRules, SentencesCountInTheSingularForOne) {
    EXPECT_EQ(school::class_list::detailLine(7, 1),
              QStringLiteral("Basic 7 • 1 subject configured"));
    EXPECT_EQ(school::class_list::detailLine(0, 3),
              QStringLiteral("Basic 0 • 3 subjects configured"));
    // Without a name the question says "this class". The verb stays the same for one link or
    // several; only the noun changes.
    EXPECT_EQ(school::class_list::deleteQuestion(QString(), 1),
              QStringLiteral("Delete this class permanently?\n\nThis class has no learner "
                             "enrolments, teacher assignments, or assessment periods. 1 "
                             "class-subject link will also be removed.\n\nThis action cannot be "
                             "undone."));
    EXPECT_TRUE(school::class_list::deleteQuestion(QStringLiteral("B5"), 2)
                    .contains(QStringLiteral(" 2 class-subject links will also be removed.")));

    // Subject links are removed together with the class, so they alone do not block deletion. A
    // single enrolment does.
    const QMap<QString, int> onlyLinks{{"class_subjects", 4}};
    const QMap<QString, int> oldEnrolment{{"enrolments", 1}, {"class_subjects", 4}};
    EXPECT_FALSE(school::class_list::inUse(onlyLinks));
    EXPECT_TRUE(school::class_list::inUse(oldEnrolment));
    // Counts absent from the map are shown as 0, and the four subject links are left out because
    // they are not what keeps the class.
    EXPECT_EQ(school::class_list::inUseExplanation(QString(), oldEnrolment),
              QStringLiteral("This class is already in use.\n\nLearner enrolments: 1\nTeacher "
                             "assignments: 0\nAssessment periods: 0\n\nArchive the class instead "
                             "so historical school records remain intact."));

    EXPECT_EQ(school::class_list::setupReport(
                  QJsonObject{{"classes", 8}, {"subjects", 12}, {"class_subject_links", 70}}),
              QStringLiteral("Academic structure ready: 8 classes, 12 subjects and 70 "
                             "class-subject links."));
    // An empty result still gives a complete sentence, with each missing count read as zero.
    EXPECT_EQ(school::class_list::setupReport({}),
              QStringLiteral("Academic structure ready: 0 classes, 0 subjects and 0 "
                             "class-subject links."));
}
