// The district enrolment workbook read back by openpyxl: sheets, cells, styles and the school.
#include "app/core/statistics/ges_enrolment_workbook.h"
#include "tests/app/core/statistics/workbook_reading.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace velmora::app::statistics {
namespace {

using test::cellsOf;
using test::readWithOpenpyxl;

// Builds class counts by hand, turns them into the district's cell values and into a complete
// workbook, and compares both with expected numbers. The workbook is written to bytes and read
// back by openpyxl, so the checks concern what another program finds in the file. The cell values
// are tested by themselves first; the workbook test then takes them as given and checks where they
// are placed. The school and the reference date are shared constants, and one test passes a
// different school to show that nothing of the shared one remains.
const QDate reference(2026, 3, 15);
const GesSchool hill{QStringLiteral("Hill Top Basic"), QStringLiteral("1234567890")};

// The numbers are stored as given and not checked against each other, so a test can leave the ages
// empty or incomplete where they do not matter.
GesClassCount classCount(int level, int boys, int girls, int unspecified,
                         QList<GesAgeCounts> ages = {}, int missing = 0) {
    GesClassCount count;
    count.level = level;
    count.name = QStringLiteral("Basic %1").arg(level);
    count.boys = boys;
    count.girls = girls;
    count.unspecified = unspecified;
    count.ages = std::move(ages);
    count.missingBirthDates = missing;
    return count;
}

// The worked example: one boy aged 12, one girl aged 13, one learner of unspecified gender aged
// 12, all in Basic 7.
GesClassCount workedExample() {
    // Each age entry holds the age and then its boys, girls and unspecified learners: {12, {1, 0,
    // 1}} is one boy and one unspecified learner aged 12.
    return classCount(7, 1, 1, 1, {{12, {1, 0, 1}}, {13, {0, 1, 0}}});
}

// A cell that is not in the sheet gives an undefined value, which reads as an empty text.
QJsonValue valueAt(const QHash<QString, QJsonObject>& cells, const QString& ref) {
    return cells.value(ref).value("value");
}

// Numeric cells arrive as an object with a "number" key, so a number stored as text is reported
// here. The fallback of -1 keeps an unreadable cell from passing as an expected zero.
int numberAt(const QHash<QString, QJsonObject>& cells, const QString& ref) {
    const QJsonValue value = valueAt(cells, ref);
    EXPECT_TRUE(value.isObject()) << ref.toStdString() << " is no number";
    return value["number"].toInt(-1);
}

TEST(GesEnrolmentCellsTest, UnspecifiedGenderCountsOnlyInTheFirstYearAgeCell) {
    const QList<QPair<QString, int>> cells =
        GesDistrictEnrolmentExport::mappedCells({workedExample()});
    // Basic 7 fills BY, BZ and CA with boys, girls and their sum, which is 2 because the third
    // learner is left out. The same happens in CJ and in CM, the total for ages 12 to 14. CN asks
    // for the age of 12 in Basic 7 whatever the gender, so it counts the boy and the unspecified
    // learner.
    const QList<QPair<QString, int>> expected{{"BY6", 1}, {"BZ6", 1}, {"CA6", 2}, {"CB6", 0},
                                              {"CC6", 0}, {"CD6", 0}, {"CE6", 0}, {"CF6", 0},
                                              {"CG6", 0}, {"CH6", 1}, {"CI6", 1}, {"CJ6", 2},
                                              {"CK6", 1}, {"CL6", 1}, {"CM6", 2}, {"CN6", 2}};
    EXPECT_EQ(cells, expected);
}

TEST(GesEnrolmentCellsTest, ClassesOfOneLevelAddUpAndPrimaryFeedsNoCell) {
    // Two classes of Basic 8 test the adding up, and large numbers in Basic 6 would show at once
    // if primary classes leaked in.
    const QList<GesClassCount> counts{
        classCount(8, 2, 3, 1, {{13, {2, 0, 0}}}), classCount(8, 4, 1, 0, {{14, {1, 1, 0}}}),
        classCount(9, 1, 0, 0, {{15, {1, 0, 0}}}), classCount(6, 9, 9, 9, {{12, {9, 9, 0}}}),
        classCount(7, 0, 1, 0, {{11, {0, 1, 0}}})};
    QHash<QString, int> cells;
    for (const auto& [cell, value] : GesDistrictEnrolmentExport::mappedCells(counts))
        cells.insert(cell, value);
    // Basic 8 has 2 + 4 boys and 3 + 1 girls. Its total of 10 omits the one learner of unspecified
    // gender.
    EXPECT_EQ(cells["CB6"], 6);
    EXPECT_EQ(cells["CC6"], 4);
    EXPECT_EQ(cells["CD6"], 10);
    // The boys of Basic 7 to 9 are 0 + 6 + 1. With the 5 girls they make the 12 of CJ6.
    EXPECT_EQ(cells["CH6"], 7);
    EXPECT_EQ(cells["CJ6"], 12) << "Basic 6 feeds no district cell";
    // Two boys aged 13 and one aged 14, both from Basic 8; the boy of 15 in Basic 9 would make it
    // 4.
    EXPECT_EQ(cells["CK6"], 3) << "15 is outside 12 to 14";
    EXPECT_EQ(cells["CL6"], 1) << "an 11-year-old in Basic 7 is in no range";
    // The learners aged 12 are all in Basic 6, and this cell looks at Basic 7.
    EXPECT_EQ(cells["CN6"], 0);
}

TEST(GesEnrolmentWorkbookTest, TheThreeSheetsReadBack) {
    // Basic 8 is split over two classes, each with one missing birth date, to test the adding up.
    // Basic 3 appears in the summary but must stay out of the district cells and the age sheet.
    const QList<GesClassCount> counts{workedExample(), classCount(8, 2, 0, 0, {{13, {1, 0, 0}}}, 1),
                                      classCount(8, 1, 2, 0, {{14, {1, 1, 0}}}, 1),
                                      classCount(3, 5, 4, 2, {{8, {5, 4, 2}}})};
    const QByteArray bytes =
        GesDistrictEnrolmentExport::create(hill, QStringLiteral("2025/2026"), counts, reference);
    const QJsonObject book = readWithOpenpyxl(bytes);
    EXPECT_EQ(book["active"].toString(), "Enrolment summary");
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0]["name"].toString(), "Enrolment summary");
    EXPECT_EQ(sheets[1]["name"].toString(), "District cell guide");
    EXPECT_EQ(sheets[2]["name"].toString(), "Age detail");

    const QHash<QString, QJsonObject> summary = cellsOf(sheets[0].toObject());
    EXPECT_EQ(valueAt(summary, "A1").toString(), "VELMORA — SCHOOL ENROLMENT RETURN");
    EXPECT_EQ(valueAt(summary, "A2").toString(), "Hill Top Basic");
    EXPECT_EQ(valueAt(summary, "B3").toString(), "2025/2026");
    EXPECT_EQ(valueAt(summary, "C3").toString(), "Age as at");
    // The date is written as ISO text, not as a date value of the spreadsheet.
    EXPECT_EQ(valueAt(summary, "D3").toString(), "2026-03-15");
    EXPECT_EQ(valueAt(summary, "F5").toString(), "Boys 12–14");
    EXPECT_EQ(valueAt(summary, "J5").toString(), "DOB missing");
    for (const QString& header : {"A5", "E5", "J5"}) {
        EXPECT_TRUE(summary[header]["bold"].toBool()) << header.toStdString();
        // Colours are read as eight hex digits with the opacity first, so FF stands before the
        // colour 174A87.
        EXPECT_EQ(summary[header]["fill"].toString(), "FF174A87") << header.toStdString();
        EXPECT_EQ(summary[header]["font_colour"].toString(), "FFFFFFFF") << header.toStdString();
        EXPECT_EQ(summary[header]["size"].toDouble(), 11) << header.toStdString();
    }
    EXPECT_FALSE(summary["A6"]["bold"].toBool()) << "only the headers are styled";
    // The headers end at column J.
    EXPECT_FALSE(summary.contains("K5"));
    // The row is the level plus 4: Basic 2 stands in row 6 and Basic 9 in row 13. Levels without
    // classes keep their row, so the positions do not depend on the data.
    for (int level = 2; level <= 9; ++level)
        EXPECT_EQ(valueAt(summary, QStringLiteral("A%1").arg(level + 4)).toString(),
                  QStringLiteral("Basic %1").arg(level));
    // Basic 3: boys, girls, unspecified and a total that includes them.
    EXPECT_EQ(numberAt(summary, "B7"), 5);
    EXPECT_EQ(numberAt(summary, "D7"), 2);
    // 5 boys, 4 girls and 2 unspecified.
    EXPECT_EQ(numberAt(summary, "E7"), 11);
    EXPECT_EQ(numberAt(summary, "B6"), 0) << "a level without classes has zeros";
    // Basic 7: the unspecified learner is in the summary's total.
    EXPECT_EQ(numberAt(summary, "E11"), 3);
    EXPECT_EQ(numberAt(summary, "H11"), 1);
    // Basic 8: two classes added together.
    EXPECT_EQ(numberAt(summary, "B12"), 3);
    EXPECT_EQ(numberAt(summary, "C12"), 2);
    // One boy aged 13 from the first class and one aged 14 from the second.
    EXPECT_EQ(numberAt(summary, "F12"), 2);
    EXPECT_EQ(numberAt(summary, "J12"), 2);
    EXPECT_EQ(numberAt(summary, "B17"), 2);
    // The one from Basic 7; the two unspecified learners of Basic 3 are not in this number.
    EXPECT_EQ(numberAt(summary, "B18"), 1) << "JHS unspecified gender";
    EXPECT_EQ(valueAt(summary, "A16").toString(), "Validation notes");
    EXPECT_EQ(valueAt(summary, "A20").toString(),
              "Do not submit without verifying DOB, gender, class and school data.");
    const QJsonObject widths = sheets[0]["widths"].toObject();
    EXPECT_NEAR(widths["A"].toDouble(), 20, 1);
    EXPECT_NEAR(widths["D"].toDouble(), 22, 1);
    EXPECT_NEAR(widths["J"].toDouble(), 17, 1);

    const QHash<QString, QJsonObject> guide = cellsOf(sheets[1].toObject());
    EXPECT_EQ(valueAt(guide, "A2").toString(),
              "Target school: Hill Top Basic / EMIS 1234567890 / row 6 in supplied template");
    EXPECT_EQ(guide["D5"]["fill"].toString(), "FF174A87");
    // The expected values come from mappedCells itself, so this loop checks that the guide repeats
    // them in order, one per row from row 6. The numbers themselves are covered by the cell tests
    // above.
    const QList<QPair<QString, int>> cells = GesDistrictEnrolmentExport::mappedCells(counts);
    for (int i = 0; i < cells.size(); ++i) {
        const int row = i + 6;
        EXPECT_EQ(valueAt(guide, QStringLiteral("A%1").arg(row)).toString(), cells[i].first);
        EXPECT_EQ(numberAt(guide, QStringLiteral("B%1").arg(row)), cells[i].second);
    }
    EXPECT_EQ(valueAt(guide, "C6").toString(), "Basic 7 boys");
    EXPECT_EQ(valueAt(guide, "D6").toString(), "Confirm editable cell before transferring");
    // Row 8 holds the third cell, CA6, which is a total and therefore carries the formula warning
    // instead of the usual note.
    EXPECT_EQ(valueAt(guide, "D8").toString(), "VERIFY FORMULA — do not overwrite");
    // The sixteenth and last cell, CN6, is in row 6 + 15 = 21. Row 22 stays blank before the
    // closing note.
    EXPECT_EQ(valueAt(guide, "C21").toString(), "JHS1 age exactly 12 (all genders)");
    EXPECT_FALSE(guide.contains("A22"));
    EXPECT_EQ(valueAt(guide, "A23").toString(),
              "Important: this guide is NOT the official completed district workbook.");

    const QHash<QString, QJsonObject> ages = cellsOf(sheets[2].toObject());
    EXPECT_EQ(valueAt(ages, "A2").toString(), "Age as at 2026-03-15");
    EXPECT_EQ(ages["F4"]["fill"].toString(), "FF174A87");
    // Each row gives the level, the age, boys, girls, unspecified and their total. The rows run by
    // level and then by age, and the two classes of Basic 8 appear under one level.
    const QList<QList<int>> rows{
        {7, 12, 1, 0, 1, 2}, {7, 13, 0, 1, 0, 1}, {8, 13, 1, 0, 0, 1}, {8, 14, 1, 1, 0, 2}};
    for (int i = 0; i < rows.size(); ++i) {
        const int row = i + 5;
        EXPECT_EQ(valueAt(ages, QStringLiteral("A%1").arg(row)).toString(),
                  QStringLiteral("Basic %1").arg(rows[i][0]));
        // Column 1 is B and column 5 is F, matching the positions in the expected row; the level
        // in position 0 was compared as text.
        for (int column = 1; column < 6; ++column)
            EXPECT_EQ(numberAt(ages, QStringLiteral("%1%2").arg(QChar('A' + column)).arg(row)),
                      rows[i][column])
                << "row " << row << " column " << column;
    }
    EXPECT_FALSE(ages.contains("A9")) << "Basic 3 has no age rows";
}

TEST(GesEnrolmentWorkbookTest, AnEmptyListGivesZerosEverywhere) {
    const QJsonObject book = readWithOpenpyxl(
        GesDistrictEnrolmentExport::create(hill, QStringLiteral("2026/2027"), {}, reference));
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 3);
    const QHash<QString, QJsonObject> summary = cellsOf(sheets[0].toObject());
    // Rows 6 to 13 are the eight levels, which are all present without a single class.
    for (int row = 6; row <= 13; ++row)
        EXPECT_EQ(numberAt(summary, QStringLiteral("E%1").arg(row)), 0);
    EXPECT_EQ(numberAt(summary, "B17"), 0);
    EXPECT_EQ(numberAt(summary, "B18"), 0);
    const QHash<QString, QJsonObject> guide = cellsOf(sheets[1].toObject());
    for (int row = 6; row <= 21; ++row)
        EXPECT_EQ(numberAt(guide, QStringLiteral("B%1").arg(row)), 0);
    // The age sheet has no fixed rows, so nothing follows its header in row 4.
    EXPECT_FALSE(cellsOf(sheets[2].toObject()).contains("A5"));
}

TEST(GesEnrolmentWorkbookTest, OnlyTheCallersSchoolIsNamed) {
    const GesSchool withoutEmis{QStringLiteral("River Side Basic"), QString()};
    const QByteArray bytes = GesDistrictEnrolmentExport::create(
        withoutEmis, QStringLiteral("2026/2027"), {workedExample()}, reference);
    const QJsonArray sheets = readWithOpenpyxl(bytes)["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(valueAt(cellsOf(sheets[0].toObject()), "A2").toString(), "River Side Basic");
    EXPECT_EQ(valueAt(cellsOf(sheets[1].toObject()), "A2").toString(),
              "Target school: River Side Basic / row 6 in supplied template")
        << "no EMIS part without a code";
    // Searches the texts of the whole workbook, so a name left in a note or a sheet not checked
    // above is found too. "Hill Top" is the school of the other tests, and "EMIS" must vanish
    // along with the code.
    const QString text = test::everyTextIn(bytes);
    EXPECT_TRUE(text.contains("River Side Basic"));
    for (const QString& other : {"Dorkuma", "EMIS", "5830471926", "Hill Top"})
        EXPECT_FALSE(text.contains(other)) << other.toStdString();
}

} // namespace
} // namespace velmora::app::statistics
