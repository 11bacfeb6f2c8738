/*
 * Turns exam session rows into a printable timetable. document() sets up the page, writes the
 * heading and appends one table whose rows come from rowOfSession(), which relies on the schedule
 * rules for dates, times and names. build() renders the same document to bytes.
 */
#include "app/core/exams/exam_schedule_pdf.h"

#include "app/core/common/row_values.h"
#include "app/core/exams/exam_schedule_rules.h"
#include "platform/documents/pdf_document.h"

namespace velmora::app::exams {

using documents::PdfDocument;
using documents::PdfTable;
using documents::TextStyle;

namespace {

// The timetable is measured in points; the PDF builder in millimetres.
constexpr qreal pt(qreal points) {
    // 72 points make an inch of 25.4 mm, so the margin of 28 points is about 9.9 mm.
    return points * 25.4 / 72.0;
}

QStringList rowOfSession(const QJsonObject& session) {
    using namespace exam_schedule;
    const QJsonObject paper = paperOf(session);
    // The cells must keep the order of the headers set in document(), as the two are matched by
    // position alone. Several invigilators share one cell, separated by commas.
    return {
        shownDate(session.value(QStringLiteral("exam_date"))),
        classNameOf(session) + QStringLiteral(" / ") + subjectNameOf(session),
        textOf(paper.value(QStringLiteral("paper_code"))).trimmed(),
        shownTime(session.value(QStringLiteral("start_time"))) + QStringLiteral(" - ") +
            shownTime(session.value(QStringLiteral("end_time"))),
        textOf(session.value(QStringLiteral("venue"))).trimmed(),
        invigilatorNames(session).join(QStringLiteral(", ")),
    };
}

} // namespace

PdfDocument ExamSchedulePdf::document(const QJsonArray& sessions) {
    documents::PageSetup setup;
    setup.pageSize = QPageSize(QPageSize::A4);
    setup.orientation = QPageLayout::Portrait;
    setup.marginsMm = QMarginsF(pt(28), pt(28), pt(28), pt(28));
    PdfDocument document(setup);

    TextStyle heading;
    heading.pointSize = 18;
    heading.bold = true;
    document.addText(QStringLiteral("EXAMINATION SCHEDULE"), heading);
    document.addSpacing(pt(6));
    document.addText(QStringLiteral("Velmora school examination timetable"));
    document.addSpacing(pt(18));

    PdfTable table;
    table.headers = {QStringLiteral("Date"),  QStringLiteral("Class / Subject"),
                     QStringLiteral("Paper"), QStringLiteral("Time"),
                     QStringLiteral("Venue"), QStringLiteral("Invigilators")};
    // The rows keep the caller's order. Without sessions the table has its headers and no rows.
    for (const QJsonValue& session : sessions)
        table.rows.append(rowOfSession(session.toObject()));
    // Both styles start from a fresh TextStyle, so nothing the table presets for them carries
    // over; headers differ by bold, body text by its size of 8 points.
    table.headerStyle = TextStyle{};
    table.headerStyle.bold = true;
    table.bodyStyle = TextStyle{};
    table.bodyStyle.pointSize = 8;
    table.headerFill = QColor();
    table.borderColor = QColor(189, 189, 189);
    document.addTable(table);
    return document;
}

QByteArray ExamSchedulePdf::build(const QJsonArray& sessions) {
    return document(sessions).toPdf();
}

} // namespace velmora::app::exams
