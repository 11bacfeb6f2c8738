/*
 * Builds the printable report from one results reply. Rows are grouped by learner, and addReport()
 * writes each group into one shared PdfDocument, with page breaks placed by the loop in
 * document(). The reply is checked before the document is created, so a reply without rows or a
 * sitting ends in an exception and not in a half-built report. build() adds only the conversion to
 * PDF bytes.
 */
#include "app/core/exams/mock_report_pdf.h"

#include "app/core/common/row_values.h"
#include "app/core/exams/mock_data.h"
#include "platform/base/errors.h"
#include "platform/documents/pdf_document.h"

#include <QJsonArray>
#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace velmora::app::exams {

using documents::PdfDocument;
using documents::PdfTable;
using documents::TextStyle;

namespace {

// A point is 1/72 inch and an inch 25.4 mm, so pt(72) is 25.4. The document takes its lengths in
// millimetres.
constexpr qreal pt(qreal points) {
    return points * 25.4 / 72.0;
}

// A group is created together with its first row, so rows is never empty here; addReport() relies
// on that when it calls rows.first().
struct LearnerRows {
    QString studentId;
    QList<QJsonObject> rows;
};

// Learners come out in the order of their first row, and each keeps its rows in reply order: rows
// for A, B, A give A with two rows, then B. The rows of one learner need not be adjacent.
QList<LearnerRows> groupedByLearner(const QList<QJsonObject>& results,
                                    const std::optional<QString>& learnerId) {
    QList<LearnerRows> groups;
    for (const QJsonObject& row : results) {
        const QString studentId = textOf(row.value(QStringLiteral("student_id")));
        // Only an unset optional means all learners; one holding an empty string still filters.
        if (learnerId && studentId != *learnerId)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const LearnerRows& found) {
            return found.studentId == studentId;
        });
        if (group == groups.end())
            groups.append({studentId, {row}});
        else
            group->rows.append(row);
    }
    return groups;
}

QString joined(const QJsonArray& values, const QString& separator) {
    QStringList texts;
    for (const QJsonValue& value : values)
        texts.append(textOf(value));
    return texts.join(separator);
}

// An entry reads like "English / Paper 1: 100 marks, 60%", and entries are parted by semicolons.
QString paperWeighting(const QList<QJsonObject>& papers) {
    QStringList entries;
    for (const QJsonObject& paper : papers) {
        entries.append(textOf(paper.value(QStringLiteral("subject_name"))) + QStringLiteral(" / ") +
                       textOf(paper.value(QStringLiteral("title"))) + QStringLiteral(": ") +
                       MockData::display(paper.value(QStringLiteral("max_score"))) +
                       QStringLiteral(" marks, ") +
                       MockData::display(paper.value(QStringLiteral("weight_percent"))) +
                       QStringLiteral("%"));
    }
    return QStringLiteral("Paper weighting: ") + entries.join(QStringLiteral("; ")) +
           QStringLiteral(".");
}

PdfTable marksTable(const QList<QJsonObject>& rows) {
    PdfTable table;
    table.headers = {QStringLiteral("Subject"), QStringLiteral("Mock score /100"),
                     QStringLiteral("School grade")};
    table.headerStyle = TextStyle{10, true};
    // The colour is set after the style is assigned, because the assignment replaces the whole
    // style.
    table.headerStyle.color = Qt::white;
    table.headerFill = QColor(23, 74, 135);
    table.bodyStyle = TextStyle{10};
    for (const QJsonObject& row : rows) {
        // Kept as a raw JSON value so that a null or absent grade can be told from a real one and
        // print as "Pending". A percentage that is no number prints as "Missing" through
        // display().
        const QJsonValue grade = row.value(QStringLiteral("school_grade"));
        table.rows.append(
            {textOf(row.value(QStringLiteral("subject_name"))),
             MockData::display(row.value(QStringLiteral("percentage"))),
             grade.isNull() || grade.isUndefined() ? QStringLiteral("Pending") : textOf(grade)});
    }
    return table;
}

// Appends one learner's report where the document currently ends; the caller places the page
// breaks. The personal details come from the first row alone, so the rows passed in must all
// belong to the same learner.
void addReport(PdfDocument& document, const QJsonObject& sitting, const QJsonArray& minima,
               const QString& weighting, const QList<QJsonObject>& rows) {
    const QJsonObject& first = rows.first();
    const auto field = [](const QJsonObject& row, const char* key) {
        return textOf(row.value(QLatin1String(key)));
    };
    const QString index = field(first, "index_number");
    document.addText(field(sitting, "school_name"), TextStyle{18, true});
    document.addText(field(sitting, "title") + QStringLiteral(" — ") +
                     field(sitting, "class_name"));
    document.addText(field(sitting, "year_name") + QStringLiteral(" • ") +
                     field(sitting, "exam_date"));
    document.addSpacing(pt(10));
    document.addText(field(first, "full_name"), TextStyle{10, true});
    document.addText(QStringLiteral("Mock index number: ") +
                     (index.isEmpty() ? QStringLiteral("NOT ASSIGNED") : index));
    document.addText(QStringLiteral("Velmora student code: ") + field(first, "student_code"));
    // Any status text other than exactly "published" prints the draft line, so a new status counts
    // as unpublished until it is added here.
    document.addText(field(sitting, "status") == QLatin1String("published")
                         ? QStringLiteral("Published school mock results")
                         : QStringLiteral("DRAFT — Unpublished preview"));
    document.addSpacing(pt(14));
    document.addTable(marksTable(rows));
    document.addSpacing(pt(14));
    // The percent sign is printed once, after the last minimum.
    document.addText(QStringLiteral("School grading minima (Grades 1–9): ") +
                     joined(minima, QStringLiteral(", ")) + QStringLiteral("%."));
    document.addText(weighting, TextStyle{9});
    document.addSpacing(pt(10));
    document.addText(
        QStringLiteral("This is a school mock report, not an official WAEC result or a placement "
                       "prediction. Only subjects available to the signed-in staff member are "
                       "included. SBA and term results are separate."),
        TextStyle{9});
}

} // namespace

PdfDocument MockReportPdf::document(const QJsonObject& reply,
                                    const std::optional<QString>& learnerId) {
    const QJsonValue sittingValue = reply.value(QStringLiteral("sitting"));
    const QJsonObject sitting = sittingValue.toObject();
    const QList<LearnerRows> groups =
        groupedByLearner(MockData::rows(reply.value(QStringLiteral("results"))), learnerId);
    // Tested before the sitting, so a reply lacking both gives the sentence meant for the user. A
    // "results" value that is not a list also ends here, since MockData::rows() gives no rows for
    // it.
    if (groups.isEmpty())
        throw FormatError(QStringLiteral("No mock results to print."));
    const QJsonValue minima = sitting.value(QStringLiteral("grade_minima"));
    // toObject() has already turned a wrong type into an empty object, so the type is tested on
    // the original value.
    if (!sittingValue.isObject() || !minima.isArray())
        throw std::runtime_error("the mock results reply has no sitting to print");

    documents::PageSetup setup;
    setup.pageSize = QPageSize(QPageSize::A4);
    setup.orientation = QPageLayout::Portrait;
    setup.marginsMm = QMarginsF(pt(30), pt(30), pt(30), pt(30));
    PdfDocument document(setup);
    TextStyle footer = TextStyle{9};
    document.setFooter(
        [](int page, int) {
            return QStringLiteral("Velmora • School mock report • Page ") + QString::number(page);
        },
        footer);

    // The weighting belongs to the sitting, so one text serves all the learners.
    const QString weighting =
        paperWeighting(MockData::rows(sitting.value(QStringLiteral("papers"))));
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // The break goes before each report but the first: three learners get two breaks and no
        // blank page at the end.
        if (i > 0)
            document.addPageBreak();
        addReport(document, sitting, minima.toArray(), weighting, groups.at(i).rows);
    }
    return document;
}

QByteArray MockReportPdf::build(const QJsonObject& reply, const std::optional<QString>& learnerId) {
    return document(reply, learnerId).toPdf();
}

} // namespace velmora::app::exams
