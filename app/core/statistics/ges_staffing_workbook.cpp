/*
 * Lays out staffing records as a workbook of three sheets, each filled by its own writer from the
 * same list of records. The entry point is create, which adds the sheets in order and turns a
 * writer failure into a FormatError. The rules for the district figures and for the review wording
 * live in mappedJhsCells and reviewNotes, and the writers only place their results. Row and column
 * numbers are 0-based and fixed, so a table that grows must be kept clear of the notes below it.
 */
#include "app/core/statistics/ges_staffing_workbook.h"

#include "app/core/statistics/ges_workbook_parts.h"
#include "platform/base/errors.h"
#include "platform/documents/xlsx_writer.h"

#include <QStringList>
#include <array>

namespace velmora::app::statistics {

using documents::XlsxSheetWriter;

namespace {

// An absent value matches nothing and the comparison is case-sensitive, so the tests for "male"
// and "female" can both fail for one record.
bool is(const std::optional<QString>& value, const char* expected) {
    return value && *value == QLatin1String(expected);
}

QString orEmpty(const std::optional<QString>& value) {
    return value.value_or(QString());
}

void writeSummary(XlsxSheetWriter& sheet, const GesSchool& school, const QString& yearName,
                  const QList<GesStaffingDetail>& records) {
    sheet.writeText(0, 0, QStringLiteral("VELMORA - GES STAFFING RETURN (DRAFT)"));
    sheet.writeText(1, 0, school.name);
    sheet.writeText(2, 0, QStringLiteral("Academic year"));
    sheet.writeText(2, 1, yearName);
    sheet.writeText(3, 0,
                    QStringLiteral("Preview only - district census definitions and staff "
                                   "classifications require verification"));
    ges_workbook::writeHeader(sheet, 5,
                              {QStringLiteral("Reporting level"), QStringLiteral("Male"),
                               QStringLiteral("Female"), QStringLiteral("Gender missing"),
                               QStringLiteral("Total"), QStringLiteral("Trained male"),
                               QStringLiteral("Trained female"), QStringLiteral("Training missing"),
                               QStringLiteral("Qualification missing")});
    // These names are both the printed row labels and the keys that records are matched by, so
    // they must equal the stored levels exactly. "Unassigned" is not a stored level; it stands in
    // for an absent one. A new level has to be added here, or its staff appear in no row.
    const QStringList groups{QStringLiteral("KG"), QStringLiteral("Primary"), QStringLiteral("JHS"),
                             QStringLiteral("Non-teaching"), QStringLiteral("Unassigned")};
    for (qsizetype group = 0; group < groups.size(); ++group) {
        // The slots follow the header texts after "Reporting level", so reordering one means
        // reordering the other. They start at zero for each group, and a group without staff is
        // still written as a row of zeros.
        std::array<int, 8> values{};
        for (const GesStaffingDetail& record : records) {
            if (record.reportingLevel.value_or(QStringLiteral("Unassigned")) != groups[group])
                continue;
            const bool male = is(record.gender, "male");
            const bool female = is(record.gender, "female");
            const bool trained = is(record.teacherTrainingStatus, "trained");
            values[0] += male;
            values[1] += female;
            // Anything other than the two known genders lands here, which keeps male, female and
            // missing adding up to the total in the fourth slot.
            values[2] += !male && !female;
            values[3] += 1;
            values[4] += male && trained;
            // Trained staff of unrecorded gender enter neither trained column. A trained man, an
            // untrained woman and a trained person without gender give male 1, female 1, gender
            // missing 1, total 3, trained male 1 and trained female 0.
            values[5] += female && trained;
            // Only an absent status counts as missing. "untrained" and "not_applicable" are
            // recorded values and add to no training column.
            values[6] += !record.teacherTrainingStatus;
            values[7] += !record.qualification;
        }
        // The header is on row 5, so KG goes on row 6 and Unassigned on row 10, which leaves a gap
        // before the notes on row 13.
        const int row = 6 + static_cast<int>(group);
        sheet.writeText(row, 0, groups[group]);
        // Column 0 holds the group name, hence the shift by one: the last slot, index 7, goes to
        // column 8.
        for (std::size_t column = 0; column < values.size(); ++column)
            sheet.writeNumber(row, static_cast<int>(column) + 1, values[column]);
    }
    sheet.writeText(13, 0,
                    QStringLiteral("These totals count Staff & HR records with their saved GES "
                                   "reporting level."));
    sheet.writeText(14, 0,
                    QStringLiteral("They are NOT a complete official district return until KG and "
                                   "Primary grade assignments are available."));
    ges_workbook::setWidths(sheet, {42, 17, 17, 21, 14, 19, 19, 19, 24});
}

void writeCells(XlsxSheetWriter& sheet, const GesSchool& school,
                const QList<GesStaffingDetail>& records) {
    sheet.writeText(0, 0,
                    QStringLiteral("OFFICIAL DISTRICT SHEET CELL GUIDE - Basic_Staffing, ") +
                        school.name + QStringLiteral(" row 6"));
    sheet.writeText(1, 0,
                    QStringLiteral("Guidance only; do not paste into protected/formula cells."));
    ges_workbook::writeHeader(sheet, 3,
                              {QStringLiteral("Target cell"), QStringLiteral("Value"),
                               QStringLiteral("Field"), QStringLiteral("Entry guidance")});
    // These pair by position with the result of mappedJhsCells. Both lists must keep the same
    // length and order, because labels is indexed once for each returned cell.
    const QStringList labels{
        QStringLiteral("JHS teachers - male"),  QStringLiteral("JHS teachers - female"),
        QStringLiteral("JHS teachers - total"), QStringLiteral("JHS trained - male"),
        QStringLiteral("JHS trained - female"), QStringLiteral("JHS trained - total")};
    const QList<QPair<QString, int>> cells = GesDistrictStaffingExport::mappedJhsCells(records);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // The header is on row 3, so the six cells fill rows 4 to 9 and stay above the note on row
        // 11.
        const int row = 4 + static_cast<int>(i);
        // These two cells are the sums of the male and female figures before them. Their values
        // are given for comparison, and the guidance text tells the reader to leave the formula in
        // the district sheet alone.
        const bool formula =
            cells[i].first == QLatin1String("AY6") || cells[i].first == QLatin1String("BB6");
        sheet.writeText(row, 0, cells[i].first);
        sheet.writeNumber(row, 1, cells[i].second);
        sheet.writeText(row, 2, labels[i]);
        sheet.writeText(row, 3,
                        formula
                            ? QStringLiteral("VERIFY EXISTING FORMULA - do not overwrite")
                            : QStringLiteral("Verify teacher eligibility and cell editability"));
    }
    sheet.writeText(11, 0,
                    QStringLiteral("KG1, KG2, BS1-BS6 staffing cannot be mapped from a single "
                                   "KG/Primary reporting level."));
    sheet.writeText(12, 0,
                    QStringLiteral("French teachers with at least Diploma in French cannot be "
                                   "inferred from general qualifications."));
    ges_workbook::setWidths(sheet, {19, 13, 34, 70});
}

void writeReview(XlsxSheetWriter& sheet, const QList<GesStaffingDetail>& records) {
    sheet.writeText(0, 0,
                    QStringLiteral("STAFF DATA REVIEW - restricted to authorized school "
                                   "administrators"));
    ges_workbook::writeHeader(sheet, 2,
                              {QStringLiteral("Staff name"), QStringLiteral("Velmora role"),
                               QStringLiteral("GES level"), QStringLiteral("Gender"),
                               QStringLiteral("Training status"), QStringLiteral("Qualification"),
                               QStringLiteral("Review notes")});
    // Data starts right below the header on row 2. No record is filtered out here, whatever its
    // level, and the order of the list is kept.
    int row = 3;
    for (const GesStaffingDetail& record : records) {
        // The texts must stay in header order. Absent fields become blank cells, and the notes in
        // the last column say which ones were not recorded.
        const QStringList texts{record.fullName,
                                record.role,
                                orEmpty(record.reportingLevel),
                                orEmpty(record.gender),
                                orEmpty(record.teacherTrainingStatus),
                                orEmpty(record.qualification),
                                GesDistrictStaffingExport::reviewNotes(record)};
        for (qsizetype column = 0; column < texts.size(); ++column)
            sheet.writeText(row, static_cast<int>(column), texts[column]);
        ++row;
    }
    ges_workbook::setWidths(sheet, {34, 19, 20, 17, 24, 30, 80});
}

} // namespace

QList<QPair<QString, int>>
GesDistrictStaffingExport::mappedJhsCells(const QList<GesStaffingDetail>& records) {
    // JHS staff whose gender is neither "male" nor "female" are counted in none of these, so the
    // district total can be lower than the JHS total of the summary. With 3 men (2 trained), 4
    // women (3 trained) and 1 person without gender, the cells read 3, 4, 7, 2, 3, 5, while the
    // summary total is 8.
    int male = 0;
    int female = 0;
    int trainedMale = 0;
    int trainedFemale = 0;
    for (const GesStaffingDetail& record : records) {
        if (!is(record.reportingLevel, "JHS"))
            continue;
        const bool trained = is(record.teacherTrainingStatus, "trained");
        if (is(record.gender, "male")) {
            ++male;
            trainedMale += trained;
        } else if (is(record.gender, "female")) {
            ++female;
            trainedFemale += trained;
        }
    }
    return {{QStringLiteral("AW6"), male},
            {QStringLiteral("AX6"), female},
            {QStringLiteral("AY6"), male + female},
            {QStringLiteral("AZ6"), trainedMale},
            {QStringLiteral("BA6"), trainedFemale},
            {QStringLiteral("BB6"), trainedMale + trainedFemale}};
}

QString GesDistrictStaffingExport::reviewNotes(const GesStaffingDetail& record) {
    QStringList notes;
    // The first four notes cover the same fields that isReady tests, so a ready record gets none
    // of them.
    if (!record.reportingLevel)
        notes.append(QStringLiteral("Reporting level not recorded"));
    if (!record.gender)
        notes.append(QStringLiteral("Gender not recorded"));
    if (!record.teacherTrainingStatus)
        notes.append(QStringLiteral("Training status not recorded"));
    if (!record.qualification)
        notes.append(QStringLiteral("Qualification not recorded"));
    // These last two notes depend on the level and can appear on a complete record. A complete KG
    // record gets just the grade note, while a complete JHS record gets an empty text.
    if (is(record.reportingLevel, "KG") || is(record.reportingLevel, "Primary"))
        notes.append(QStringLiteral("Grade assignment required for official district cells"));
    if (is(record.reportingLevel, "Non-teaching"))
        notes.append(QStringLiteral("Excluded from teacher staffing columns"));
    return notes.join(QStringLiteral("; "));
}

QByteArray GesDistrictStaffingExport::create(const GesSchool& school, const QString& yearName,
                                             const QList<GesStaffingDetail>& records) {
    try {
        documents::XlsxWriter book;
        // This reference is used again after two more sheets are added, so addSheet must leave
        // earlier sheets where they are.
        XlsxSheetWriter& summary = book.addSheet(QStringLiteral("Staffing summary"));
        writeSummary(summary, school, yearName, records);
        writeCells(book.addSheet(QStringLiteral("District staffing cells")), school, records);
        writeReview(book.addSheet(QStringLiteral("Staff data review")), records);
        summary.activate();
        return book.save();
    } catch (const documents::DocumentWriteError&) {
        // Only the document writer's own error is translated; any other exception leaves create as
        // it is.
        throw FormatError(QStringLiteral("Unable to generate staffing Excel file."));
    }
}

} // namespace velmora::app::statistics
