/*
 * Builds the score workbook for one activity in memory and returns its bytes. The inputs are
 * checked first, then the learners are sorted, and one sheet gets a header row followed by a row
 * per learner. The column names, the trimmed codes and the repeated title and maximum are what the
 * score import later checks, so the two must change together.
 */
#include "app/core/assessment/sba_score_template.h"

#include "app/core/assessment/mark_rules.h"
#include "app/core/import/tabular_parser.h"
#include "platform/base/errors.h"
#include "platform/documents/xlsx_writer.h"

#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace velmora::app::assessment {

namespace {

using documents::XlsxCellStyle;

// The same limit as the import's record count, so a full template can be imported in one go.
constexpr qsizetype maxLearners = 1000;
constexpr double fontSize = 11;
const QString twoDecimals = QStringLiteral("0.00");
// The spreadsheet format for text, under which a code retyped as 007 keeps its zeros.
const QString textFormat = QStringLiteral("@");

const QColor white = QColor::fromRgba(0xFFFFFFFF);

// A learner's code as text: a number written plainly, anything else but text empty.
QString codeOf(const QJsonObject& learner) {
    const QJsonValue code = learner.value(QStringLiteral("student_code"));
    return code.isDouble() ? mark_rules::plainNumber(code) : code.toString();
}

QString nameOf(const QJsonObject& learner) {
    return learner.value(QStringLiteral("full_name")).toString();
}

QList<QJsonObject> inTemplateOrder(const QJsonArray& learners) {
    QList<QJsonObject> sorted;
    for (const QJsonValue& learner : learners)
        sorted.append(learner.toObject());
    // Names are compared without regard to case. Codes break ties as text, so "10" comes before
    // "9", and learners equal in both keep the register's order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject& a, const QJsonObject& b) {
        const int byName = QString::compare(nameOf(a).toLower(), nameOf(b).toLower());
        if (byName != 0)
            return byName < 0;
        return QString::compare(codeOf(a), codeOf(b)) < 0;
    });
    return sorted;
}

} // namespace

QByteArray SbaScoreTemplate::create(const QString& title, const QJsonArray& learners,
                                    double maximum) {
    if (learners.isEmpty() || learners.size() > maxLearners)
        throw FormatError(QStringLiteral("A template requires 1 to 1,000 enrolled learners."));
    // The trimmed title is what each row carries; the import trims both sides before comparing
    // them.
    const QString activity = TabularParser::trim(title);
    if (activity.isEmpty() || !std::isfinite(maximum) || maximum <= 0)
        throw FormatError(QStringLiteral("Select an activity with a valid title and maximum."));
    const QList<QJsonObject> ordered = inTemplateOrder(learners);

    const XlsxCellStyle header{true, white, fontSize, QColor::fromRgba(0xFF174A87), {}};
    const XlsxCellStyle text{false, {}, fontSize, white, textFormat};
    const XlsxCellStyle score{false, {}, fontSize, QColor::fromRgba(0xFFFFF2CC), twoDecimals};
    const XlsxCellStyle number{false, {}, fontSize, white, twoDecimals};
    QByteArray bytes;
    try {
        documents::XlsxWriter writer;
        documents::XlsxSheetWriter& sheet = writer.addSheet(sheetName);
        sheet.activate();
        // The order here fixes the column numbers used for the widths and the learner rows below.
        const QStringList headers{QStringLiteral("student_code"), QStringLiteral("full_name"),
                                  QStringLiteral("score"), QStringLiteral("activity_title"),
                                  QStringLiteral("max_score")};
        for (int column = 0; column < headers.size(); ++column)
            sheet.writeText(0, column, headers.at(column), header);
        const double widths[] = {20, 34, 14, 38, 15};
        for (int column = 0; column < 5; ++column)
            sheet.setColumnWidth(column, widths[column]);

        QSet<QString> codes;
        // Row 0 holds the headers. Rows count from 0 here, so the first learner lands on the row
        // that the import's messages call row 2.
        int row = 1;
        for (const QJsonObject& learner : ordered) {
            const QString code = TabularParser::trim(codeOf(learner));
            // The import finds a learner by code alone, so a template with a missing or repeated
            // code could not be read back.
            if (code.isEmpty() || codes.contains(code))
                throw FormatError(QStringLiteral("Correct missing or duplicate student codes "
                                                 "before downloading a template."));
            codes.insert(code);
            sheet.writeText(row, 0, code, text);
            sheet.writeText(row, 1, nameOf(learner), text);
            // The cell is styled but left empty; if it stays empty, the import skips that learner.
            sheet.writeBlank(row, 2, score);
            sheet.writeText(row, 3, activity, text);
            sheet.writeNumber(row, 4, maximum, number);
            ++row;
        }
        bytes = writer.save();
    } catch (const documents::DocumentWriteError&) {
        // A writer failure is reduced to empty bytes, so it and an empty save end in the same
        // refusal below.
        bytes.clear();
    }
    if (bytes.isEmpty())
        throw FormatError(QStringLiteral("The score template could not be generated."));
    return bytes;
}

} // namespace velmora::app::assessment
