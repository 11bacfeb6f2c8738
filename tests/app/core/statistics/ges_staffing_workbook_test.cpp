// The draft district staffing workbook read back by openpyxl.
#include "app/core/statistics/ges_staffing_workbook.h"
#include "tests/app/core/statistics/workbook_reading.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace velmora::app::statistics {
namespace {

using test::cellsOf;
using test::readWithOpenpyxl;

// The name serves as the id as well, and the role is fixed. The parameters start with the level,
// because the cases turn on it, but the struct takes gender and training before the level, so the
// order changes on the way in.
GesStaffingDetail record(const QString& name, std::optional<QString> level,
                         std::optional<QString> gender, std::optional<QString> training,
                         std::optional<QString> qualification) {
    return {name,
            name,
            QStringLiteral("teacher"),
            std::move(gender),
            std::move(training),
            std::move(level),
            std::move(qualification)};
}

// The reader gives a number as an object with a "number" key and a text as a plain string. The
// fallback of -1 keeps an absent or unreadable number from passing for a real 0, which many cells
// are expected to hold.
int numberAt(const QHash<QString, QJsonObject>& cells, const QString& ref) {
    const QJsonValue value = cells.value(ref).value("value");
    EXPECT_TRUE(value.isObject()) << ref.toStdString() << " is no number";
    return value["number"].toInt(-1);
}

// An absent cell and a numeric one both give an empty text here, so a check for "" does not prove
// that the cell exists.
QString textAt(const QHash<QString, QJsonObject>& cells, const QString& ref) {
    return cells.value(ref).value("value").toString();
}

TEST(GesStaffingWorkbookTest, ReviewNotesOfOneRecord) {
    struct Case {
        GesStaffingDetail detail;
        QString notes;
    };
    // Missing fields are listed in a fixed order, joined by semicolons. KG and Primary records
    // also get the grade note at the end, after any missing field, while JHS records and those
    // without a level do not. A non-teaching record gets the exclusion note.
    const QList<Case> cases{
        {record("a", "JHS", "male", "trained", "B.Ed"), ""},
        {record("b", std::nullopt, std::nullopt, std::nullopt, std::nullopt),
         "Reporting level not recorded; Gender not recorded; Training status not recorded; "
         "Qualification not recorded"},
        {record("c", "Non-teaching", "female", "not_applicable", "WASSCE"),
         "Excluded from teacher staffing columns"},
        {record("d", "KG", "female", "trained", std::nullopt),
         "Qualification not recorded; Grade assignment required for official district cells"},
        {record("e", "Primary", "male", "untrained", "Dip"),
         "Grade assignment required for official district cells"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GesDistrictStaffingExport::reviewNotes(c.detail), c.notes)
            << c.detail.fullName.toStdString();
}

// A KG record and one without a level add nothing to the JHS figures. The six addresses are still
// returned, in order and with zeros, so the guide sheet can list them for a school without JHS
// staff.
TEST(GesStaffingWorkbookTest, WithoutJhsRecordsEveryDistrictCellIsZero) {
    const QList<QPair<QString, int>> cells = GesDistrictStaffingExport::mappedJhsCells(
        {record("a", "KG", "male", "trained", "Dip"),
         record("b", std::nullopt, "female", "trained", "Dip")});
    const QList<QPair<QString, int>> zeros{{"AW6", 0}, {"AX6", 0}, {"AY6", 0},
                                           {"AZ6", 0}, {"BA6", 0}, {"BB6", 0}};
    EXPECT_EQ(cells, zeros);
}

TEST(GesStaffingWorkbookTest, TheThreeSheetsReadBack) {
    // Four JHS records differ in gender and training, one record has only a gender, and one KG
    // record lacks just its qualification. Each of the counts checked below can be traced to names
    // in this list.
    const QList<GesStaffingDetail> records{
        record("Kofi Untrained", "JHS", "male", "untrained", "Dip"),
        record("Ama Trained", "JHS", "female", "trained", "B.Ed"),
        record("Yaw Trained", "JHS", "male", "trained", "B.Ed"),
        record("No Gender", "JHS", std::nullopt, "trained", "B.Ed"),
        record("Esi Unassigned", std::nullopt, "female", std::nullopt, std::nullopt),
        record("Kwame KG", "KG", "male", "trained", std::nullopt),
    };
    const GesSchool school{QStringLiteral("Hill Top Basic"), QStringLiteral("999")};
    const QByteArray bytes =
        GesDistrictStaffingExport::create(school, QStringLiteral("2025/2026"), records);
    const QJsonObject book = readWithOpenpyxl(bytes);
    EXPECT_EQ(book["active"].toString(), "Staffing summary");
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[1]["name"].toString(), "District staffing cells");
    EXPECT_EQ(sheets[2]["name"].toString(), "Staff data review");

    const QHash<QString, QJsonObject> summary = cellsOf(sheets[0].toObject());
    EXPECT_EQ(textAt(summary, "A1"), "VELMORA - GES STAFFING RETURN (DRAFT)");
    EXPECT_EQ(textAt(summary, "A2"), "Hill Top Basic");
    EXPECT_EQ(textAt(summary, "B3"), "2025/2026");
    EXPECT_EQ(textAt(summary, "I6"), "Qualification missing");
    EXPECT_EQ(summary["A6"]["fill"].toString(), "FF174A87");
    EXPECT_EQ(summary["I6"]["font_colour"].toString(), "FFFFFFFF");
    EXPECT_TRUE(summary["I6"]["bold"].toBool());
    EXPECT_FALSE(summary["A7"]["bold"].toBool());
    // The groups fill rows 7 to 11 in this fixed order, whether or not they have any staff.
    const QStringList groups{"KG", "Primary", "JHS", "Non-teaching", "Unassigned"};
    for (int i = 0; i < groups.size(); ++i)
        EXPECT_EQ(textAt(summary, QStringLiteral("A%1").arg(7 + i)), groups[i]);
    // JHS, row 9: male, female, gender missing, total, trained male, trained female.
    const QList<int> jhs{2, 1, 1, 4, 1, 1, 0, 0};
    for (int column = 0; column < jhs.size(); ++column)
        EXPECT_EQ(numberAt(summary, QStringLiteral("%1%2").arg(QChar('B' + column)).arg(9)),
                  jhs[column])
            << "column " << column;
    EXPECT_EQ(numberAt(summary, "E8"), 0) << "an empty group has zeros";
    EXPECT_EQ(numberAt(summary, "E11"), 1);
    EXPECT_EQ(numberAt(summary, "H11"), 1);
    // Row 7 is KG, where Kwame is the one record without a qualification.
    EXPECT_EQ(numberAt(summary, "I7"), 1);
    EXPECT_NEAR(sheets[0]["widths"]["A"].toDouble(), 42, 1);

    const QHash<QString, QJsonObject> cells = cellsOf(sheets[1].toObject());
    EXPECT_EQ(textAt(cells, "A1"),
              "OFFICIAL DISTRICT SHEET CELL GUIDE - Basic_Staffing, Hill Top Basic row 6");
    EXPECT_EQ(cells["D4"]["fill"].toString(), "FF174A87");
    // AY6 is 3 and not the 4 of the summary, because it adds the male and female cells (2 + 1) and
    // the record without a gender is in neither. Likewise BB6 is 1 + 1 = 2 trained teachers.
    const QList<QPair<QString, int>> expected{{"AW6", 2}, {"AX6", 1}, {"AY6", 3},
                                              {"AZ6", 1}, {"BA6", 1}, {"BB6", 2}};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(textAt(cells, QStringLiteral("A%1").arg(5 + i)), expected[i].first);
        EXPECT_EQ(numberAt(cells, QStringLiteral("B%1").arg(5 + i)), expected[i].second);
    }
    EXPECT_EQ(textAt(cells, "C5"), "JHS teachers - male");
    // The guide begins at row 5, so row 7 describes AY6, a total that the official sheet may
    // already compute, and row 8 describes AZ6. Six cells end at row 10, hence no A11.
    EXPECT_EQ(textAt(cells, "D7"), "VERIFY EXISTING FORMULA - do not overwrite");
    EXPECT_EQ(textAt(cells, "D8"), "Verify teacher eligibility and cell editability");
    EXPECT_FALSE(cells.contains("A11"));

    // Records start at row 4 in the order given, so row 8 is Esi, the fifth, and row 9 is Kwame,
    // the last.
    const QHash<QString, QJsonObject> review = cellsOf(sheets[2].toObject());
    EXPECT_EQ(review["G3"]["fill"].toString(), "FF174A87");
    EXPECT_EQ(textAt(review, "A4"), "Kofi Untrained");
    EXPECT_EQ(textAt(review, "C8"), "") << "no level: an empty text";
    EXPECT_TRUE(textAt(review, "G8").startsWith("Reporting level not recorded"));
    EXPECT_EQ(textAt(review, "A9"), "Kwame KG");
    EXPECT_FALSE(review.contains("A10"));

    // Searching the unpacked parts also covers the cells not checked above and the document
    // properties.
    const QString text = test::everyTextIn(bytes);
    for (const QString& other : {"Dorkuma", "D/A Basic"})
        EXPECT_FALSE(text.contains(other)) << other.toStdString();
}

} // namespace
} // namespace velmora::app::statistics
