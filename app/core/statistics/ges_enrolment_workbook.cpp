/*
 * Builds the enrolment workbook in memory from class counts that are already made. create adds
 * three sheets and hands each to its own writer: writeSummary reports levels 2 to 9, writeGuide
 * pairs district cells with values, and writeAgeDetail lists ages for levels 7 to 9. Classes of
 * one level are always merged, through totalsOf or by the age sheet's own sums. The guide takes
 * its rows from mappedCells, whose cell names are also the keys of fieldLabels and isFormulaCell,
 * so those three must be changed together. Rows and columns passed to the sheets count from 0.
 */
#include "app/core/statistics/ges_enrolment_workbook.h"

#include "app/core/statistics/ges_workbook_parts.h"
#include "platform/base/errors.h"
#include "platform/documents/xlsx_writer.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <array>

namespace velmora::app::statistics {

using documents::XlsxSheetWriter;

namespace {

// The counts of one level, summed over its classes.
struct LevelTotals {
    int boys = 0;
    int girls = 0;
    int unspecified = 0;
    // Ages 12, 13 and 14 together, so the learners aged 12 below are included here as well.
    int boys12to14 = 0;
    int girls12to14 = 0;
    int boysAged12 = 0;
    int girlsAged12 = 0;
    int missingBirthDates = 0;
    // Includes learners of unspecified gender, unlike the district totals in mappedCells. With 10
    // boys, 12 girls and 1 unspecified this gives 23, while the district cell gets 22.
    int total() const { return boys + girls + unspecified; }
};

// Walks the whole list for one level, so the counts need not be sorted. A level without classes
// gives zeros, which keeps its row in the summary.
LevelTotals totalsOf(const QList<GesClassCount>& counts, int level) {
    LevelTotals totals;
    for (const GesClassCount& count : counts) {
        if (count.level != level)
            continue;
        totals.boys += count.boys;
        totals.girls += count.girls;
        totals.unspecified += count.unspecified;
        totals.boys12to14 += count.ageRange(boy);
        totals.girls12to14 += count.ageRange(girl);
        totals.boysAged12 += count.ageCount(12, boy);
        totals.girlsAged12 += count.ageCount(12, girl);
        totals.missingBirthDates += count.missingBirthDates;
    }
    return totals;
}

// An invalid date gives empty text.
QString dateText(QDate date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString levelName(int level) {
    return QStringLiteral("Basic %1").arg(level);
}

// These seven cells hold sums of other cells in the guide, for example CA6 = BY6 + BZ6 and CM6 =
// CK6 + CL6. CN6 is a count of its own and so is not among them.
bool isFormulaCell(const QString& cell) {
    static const QSet<QString> formulas{
        QStringLiteral("CA6"), QStringLiteral("CD6"), QStringLiteral("CG6"), QStringLiteral("CH6"),
        QStringLiteral("CI6"), QStringLiteral("CJ6"), QStringLiteral("CM6")};
    return formulas.contains(cell);
}

// Keyed by the cell names mappedCells returns. A cell without an entry here would still get its
// row in the guide, but with an empty label.
const QMap<QString, QString>& fieldLabels() {
    static const QMap<QString, QString> labels{
        {QStringLiteral("BY6"), QStringLiteral("Basic 7 boys")},
        {QStringLiteral("BZ6"), QStringLiteral("Basic 7 girls")},
        {QStringLiteral("CA6"), QStringLiteral("Basic 7 total")},
        {QStringLiteral("CB6"), QStringLiteral("Basic 8 boys")},
        {QStringLiteral("CC6"), QStringLiteral("Basic 8 girls")},
        {QStringLiteral("CD6"), QStringLiteral("Basic 8 total")},
        {QStringLiteral("CE6"), QStringLiteral("Basic 9 boys")},
        {QStringLiteral("CF6"), QStringLiteral("Basic 9 girls")},
        {QStringLiteral("CG6"), QStringLiteral("Basic 9 total")},
        {QStringLiteral("CH6"), QStringLiteral("JHS boys total")},
        {QStringLiteral("CI6"), QStringLiteral("JHS girls total")},
        {QStringLiteral("CJ6"), QStringLiteral("JHS total")},
        {QStringLiteral("CK6"), QStringLiteral("JHS age 12–14 boys")},
        {QStringLiteral("CL6"), QStringLiteral("JHS age 12–14 girls")},
        {QStringLiteral("CM6"), QStringLiteral("JHS age 12–14 total")},
        {QStringLiteral("CN6"), QStringLiteral("JHS1 age exactly 12 (all genders)")}};
    return labels;
}

void writeSummary(XlsxSheetWriter& sheet, const GesSchool& school, const QString& yearName,
                  const QList<GesClassCount>& counts, QDate reference) {
    sheet.writeText(0, 0, QStringLiteral("VELMORA — SCHOOL ENROLMENT RETURN"));
    sheet.writeText(1, 0, school.name);
    sheet.writeText(2, 0, QStringLiteral("Academic year"));
    sheet.writeText(2, 1, yearName);
    sheet.writeText(2, 2, QStringLiteral("Age as at"));
    sheet.writeText(2, 3, dateText(reference));
    ges_workbook::writeHeader(sheet, 4,
                              {QStringLiteral("Class"), QStringLiteral("Boys"),
                               QStringLiteral("Girls"), QStringLiteral("Gender unrecorded"),
                               QStringLiteral("Total"), QStringLiteral("Boys 12–14"),
                               QStringLiteral("Girls 12–14"), QStringLiteral("Boys age 12"),
                               QStringLiteral("Girls age 12"), QStringLiteral("DOB missing")});
    for (int level = 2; level <= 9; ++level) {
        const LevelTotals totals = totalsOf(counts, level);
        // Puts Basic 2 on row 5, right under the header, and Basic 9 on row 12. The notes start at
        // row 15, so more levels would need them moved down.
        const int row = level + 3;
        sheet.writeText(row, 0, levelName(level));
        // The order must match the header after "Class": value 0 goes to column 1 under "Boys",
        // value 8 to column 9 under "DOB missing".
        const std::array<int, 9> values{
            totals.boys,       totals.girls,       totals.unspecified,
            totals.total(),    totals.boys12to14,  totals.girls12to14,
            totals.boysAged12, totals.girlsAged12, totals.missingBirthDates};
        for (std::size_t column = 0; column < values.size(); ++column)
            sheet.writeNumber(row, static_cast<int>(column) + 1, values[column]);
    }
    // The notes are summed from the class counts directly: missing birth dates over the whole
    // list, unspecified gender from level 7 up only.
    int missing = 0;
    int jhsUnspecified = 0;
    for (const GesClassCount& count : counts) {
        missing += count.missingBirthDates;
        if (count.level >= 7)
            jhsUnspecified += count.unspecified;
    }
    sheet.writeText(15, 0, QStringLiteral("Validation notes"));
    sheet.writeText(16, 0, QStringLiteral("Missing or invalid birth dates"));
    sheet.writeNumber(16, 1, missing);
    sheet.writeText(17, 0, QStringLiteral("JHS unspecified gender"));
    sheet.writeNumber(17, 1, jhsUnspecified);
    sheet.writeText(18, 0,
                    QStringLiteral("Totals exclude learners without current-year enrolment. Ages "
                                   "use selected date."));
    sheet.writeText(
        19, 0,
        QStringLiteral("Do not submit without verifying DOB, gender, class and school data."));
    // Ten widths for the ten header columns.
    ges_workbook::setWidths(sheet, {20, 13, 18, 22, 12, 17, 17, 18, 18, 17});
}

void writeGuide(XlsxSheetWriter& sheet, const GesSchool& school,
                const QList<GesClassCount>& counts) {
    sheet.writeText(
        0, 0, QStringLiteral("Official district Basic_Info mapping — supplied 2026/2027 template"));
    sheet.writeText(1, 0,
                    QStringLiteral("Target school: ") + gesSchoolWithEmis(school) +
                        QStringLiteral(" / row 6 in supplied template"));
    sheet.writeText(2, 0, QStringLiteral("Guide only: do not paste over grey/ash formula cells."));
    ges_workbook::writeHeader(sheet, 4,
                              {QStringLiteral("Target cell"), QStringLiteral("Value"),
                               QStringLiteral("Field"), QStringLiteral("Entry guidance")});
    // The sixteen mapped cells fill rows 5 to 20. The closing note has the fixed row 22, so an
    // eighteenth cell would collide with it.
    int row = 5;
    for (const auto& [cell, value] : GesDistrictEnrolmentExport::mappedCells(counts)) {
        sheet.writeText(row, 0, cell);
        sheet.writeNumber(row, 1, value);
        sheet.writeText(row, 2, fieldLabels().value(cell));
        // Formula cells are listed with their values too, but for comparing with the template's
        // own result, not for typing in.
        sheet.writeText(row, 3,
                        isFormulaCell(cell)
                            ? QStringLiteral("VERIFY FORMULA — do not overwrite")
                            : QStringLiteral("Confirm editable cell before transferring"));
        ++row;
    }
    sheet.writeText(
        22, 0,
        QStringLiteral("Important: this guide is NOT the official completed district workbook."));
    ges_workbook::setWidths(sheet, {15, 12, 34, 48});
}

// Writes one row per level and age that occurs, merging the classes of the level. Learners without
// a usable birth date have no age entry, so the totals here can be lower than those of the
// summary.
void writeAgeDetail(XlsxSheetWriter& sheet, const QList<GesClassCount>& counts, QDate reference) {
    sheet.writeText(0, 0, QStringLiteral("Age distribution — verified DOB only"));
    sheet.writeText(1, 0, QStringLiteral("Age as at ") + dateText(reference));
    ges_workbook::writeHeader(sheet, 3,
                              {QStringLiteral("Class"), QStringLiteral("Age"),
                               QStringLiteral("Boys"), QStringLiteral("Girls"),
                               QStringLiteral("Unspecified"), QStringLiteral("Total")});
    int row = 4;
    for (int level = 7; level <= 9; ++level) {
        // Gathers the distinct ages first, since each class lists its ages in the order they were
        // met. Classes with 13, 12 and 12, 14 give 13, 12, 14, and after sorting 12, 13, 14.
        QList<int> ages;
        for (const GesClassCount& count : counts) {
            if (count.level != level)
                continue;
            for (const GesAgeCounts& entry : count.ages) {
                if (!ages.contains(entry.age))
                    ages.append(entry.age);
            }
        }
        std::sort(ages.begin(), ages.end());
        for (const int age : ages) {
            std::array<int, 3> byGender{};
            for (const GesClassCount& count : counts) {
                if (count.level != level)
                    continue;
                // The loop index is the GesGender code, so slots 0, 1 and 2 are boys, girls and
                // unspecified, matching the columns written below.
                for (int gender = 0; gender < 3; ++gender)
                    byGender[static_cast<std::size_t>(gender)] += count.ageCount(age, gender);
            }
            sheet.writeText(row, 0, levelName(level));
            sheet.writeNumber(row, 1, age);
            sheet.writeNumber(row, 2, byGender[0]);
            sheet.writeNumber(row, 3, byGender[1]);
            sheet.writeNumber(row, 4, byGender[2]);
            sheet.writeNumber(row, 5, byGender[0] + byGender[1] + byGender[2]);
            // The row runs on across levels, so a level without ages leaves no gap.
            ++row;
        }
    }
    ges_workbook::setWidths(sheet, {18, 12, 13, 13, 18, 12});
}

} // namespace

QList<QPair<QString, int>>
GesDistrictEnrolmentExport::mappedCells(const QList<GesClassCount>& counts) {
    const LevelTotals b7 = totalsOf(counts, 7);
    const LevelTotals b8 = totalsOf(counts, 8);
    const LevelTotals b9 = totalsOf(counts, 9);
    int jhsBoys12to14 = 0;
    int jhsGirls12to14 = 0;
    int firstYearAged12 = 0;
    for (const GesClassCount& count : counts) {
        // Keeps Basic 2 to 6 out; a learner of 12 in Basic 6 would otherwise be added to the JHS
        // age cells.
        if (count.level < 7 || count.level > 9)
            continue;
        jhsBoys12to14 += count.ageRange(boy);
        jhsGirls12to14 += count.ageRange(girl);
        // Adds all three gender codes: 3 boys, 4 girls and 1 unspecified aged 12 in Basic 7 give
        // 8.
        if (count.level == 7)
            firstYearAged12 += count.ageCount(12, boy) + count.ageCount(12, girl) +
                               count.ageCount(12, unspecified);
    }
    // Only boys and girls go into these sums, so CJ6 equals CA6 + CD6 + CG6.
    const int jhsBoys = b7.boys + b8.boys + b9.boys;
    const int jhsGirls = b7.girls + b8.girls + b9.girls;
    return {{QStringLiteral("BY6"), b7.boys},
            {QStringLiteral("BZ6"), b7.girls},
            {QStringLiteral("CA6"), b7.boys + b7.girls},
            {QStringLiteral("CB6"), b8.boys},
            {QStringLiteral("CC6"), b8.girls},
            {QStringLiteral("CD6"), b8.boys + b8.girls},
            {QStringLiteral("CE6"), b9.boys},
            {QStringLiteral("CF6"), b9.girls},
            {QStringLiteral("CG6"), b9.boys + b9.girls},
            {QStringLiteral("CH6"), jhsBoys},
            {QStringLiteral("CI6"), jhsGirls},
            {QStringLiteral("CJ6"), jhsBoys + jhsGirls},
            {QStringLiteral("CK6"), jhsBoys12to14},
            {QStringLiteral("CL6"), jhsGirls12to14},
            {QStringLiteral("CM6"), jhsBoys12to14 + jhsGirls12to14},
            {QStringLiteral("CN6"), firstYearAged12}};
}

QByteArray GesDistrictEnrolmentExport::create(const GesSchool& school, const QString& yearName,
                                              const QList<GesClassCount>& counts, QDate reference) {
    try {
        documents::XlsxWriter book;
        // The reference is used again after two more sheets are added, so it must stay valid
        // across addSheet.
        XlsxSheetWriter& summary = book.addSheet(QStringLiteral("Enrolment summary"));
        writeSummary(summary, school, yearName, counts, reference);
        writeGuide(book.addSheet(QStringLiteral("District cell guide")), school, counts);
        writeAgeDetail(book.addSheet(QStringLiteral("Age detail")), counts, reference);
        // Makes the summary the sheet shown on opening, although it was not the last one added.
        summary.activate();
        return book.save();
    } catch (const documents::DocumentWriteError&) {
        // Only document write errors are translated; any other exception passes through unchanged.
        throw FormatError(QStringLiteral("Could not create GES enrolment workbook."));
    }
}

} // namespace velmora::app::statistics
