/*
 * Lays out a printable exam paper from JSON rows. document() appends blocks to one PdfDocument
 * from top to bottom, and the helpers write into that same object by reference, so the order of
 * the calls is the order on the page. Questions are sorted once and grouped by section id, then
 * the sorted sections are walked and each one takes its group. The group under the empty id comes
 * last, with its own heading. build() runs the same layout and returns it as bytes.
 */
#include "app/core/exams/exam_paper_pdf_service.h"

#include "app/core/common/row_values.h"
#include "app/core/exams/exam_paper_rules.h"
#include "platform/documents/pdf_document.h"

#include <QHash>
#include <QPageLayout>
#include <algorithm>
#include <cmath>

namespace velmora::app::exams {

using documents::BoxStyle;
using documents::PdfDocument;
using documents::PdfTable;
using documents::TextStyle;

namespace {

// The paper is measured in points; the PDF builder in millimetres.
constexpr qreal pt(qreal points) {
    // An inch is 72 points or 25.4 mm, so the side margin of 36 points becomes 12.7 mm.
    return points * 25.4 / 72.0;
}

// The size stays in points and must not go through pt(), which is for lengths such as spacing,
// padding and margins.
TextStyle style(qreal size, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft) {
    TextStyle result;
    result.pointSize = size;
    result.bold = bold;
    result.alignment = alignment;
    return result;
}

// Sections and questions sort by their `sequence_no` as a whole number; a missing one counts 0.
int sortKey(const QJsonValue& row) {
    // Truncation drops the fraction, so 2.9 gets the same key as 2 and the two rows then keep
    // their incoming order.
    return int(std::trunc(numberOf(row.toObject().value(QStringLiteral("sequence_no")))));
}

QList<QJsonObject> sortedRows(const QJsonArray& rows) {
    QJsonArray copy = rows;
    std::vector<QJsonValue> values(copy.begin(), copy.end());
    // The sort has to be stable: rows with equal or missing numbers stay in the order the caller
    // gave, so the same input prints the same way each time.
    std::stable_sort(values.begin(), values.end(), [](const QJsonValue& a, const QJsonValue& b) {
        return sortKey(a) < sortKey(b);
    });
    QList<QJsonObject> sorted;
    for (const QJsonValue& value : values)
        sorted.append(value.toObject());
    return sorted;
}

// Reads the name from a row nested inside another, such as the subject inside the assessment
// period.
QString nameIn(const QJsonObject& row, const QString& embedded) {
    return textOf(rowOf(row, embedded).value(QStringLiteral("name")));
}

QStringList metaRow(const QString& label, const QString& value, const QString& secondLabel,
                    const QString& secondValue) {
    return {label, value, secondLabel, secondValue};
}

// Builds the grid of label and value pairs under the title. Subject and class hang from the
// assessment period, while the academic year sits one level deeper, inside the period's term.
PdfTable detailsTable(const QJsonObject& paper) {
    const QJsonObject period = rowOf(paper, QStringLiteral("assessment_periods"));
    const QJsonObject term = rowOf(period, QStringLiteral("terms"));
    PdfTable table;
    table.rows = {
        metaRow(QStringLiteral("Subject"), nameIn(period, QStringLiteral("subjects")),
                QStringLiteral("Class"), nameIn(period, QStringLiteral("classes"))),
        metaRow(QStringLiteral("Term"), textOf(term.value(QStringLiteral("name"))),
                QStringLiteral("Academic Year"), nameIn(term, QStringLiteral("academic_years"))),
        metaRow(QStringLiteral("Duration"),
                textOf(paper.value(QStringLiteral("duration_minutes"))) +
                    QStringLiteral(" minutes"),
                QStringLiteral("Total Marks"),
                exam_rules::markFigure(paper.value(QStringLiteral("total_marks")))),
        metaRow(QStringLiteral("Paper Code"), textOf(paper.value(QStringLiteral("paper_code"))),
                QString(), QString()),
    };
    const TextStyle label = style(9, true);
    const TextStyle value = style(9);
    // One style per column, so each row above needs four cells; this is why the paper code row is
    // filled up with two empty texts.
    table.columnStyles = {label, value, label, value};
    table.borderColor = Qt::black;
    table.borderWidthMm = pt(0.5);
    table.cellPaddingMm = pt(6);
    return table;
}

// Prints one question: number and text with the marks in the same row, then the options if there
// are any. Spacing after the question is left to addQuestions().
void addQuestion(PdfDocument& document, const QJsonObject& question) {
    const QString number = textOf(question.value(QStringLiteral("sequence_no")));
    const QString text = textOf(question.value(QStringLiteral("question_text")));
    const QString marks = QStringLiteral("[") +
                          exam_rules::marksLabel(question.value(QStringLiteral("marks"))) +
                          QStringLiteral("]");
    // With number 3 and marks 2.5 the row reads "3. " and the question text, with "[2.5 marks]"
    // beside it.
    document.addTextRow(number + QStringLiteral(". ") + text, style(10.5), marks, style(9), pt(8));
    const QJsonArray options = question.value(QStringLiteral("options")).toArray();
    // toArray() gives an empty array for a missing or null value, so questions without choices
    // stop here and get no option spacing.
    if (options.isEmpty())
        return;
    document.addSpacing(pt(5));
    TextStyle option = style(10);
    option.indentMm = pt(16);
    for (qsizetype i = 0; i < options.size(); ++i) {
        // 65 is the character code of A, so index 0 prints as A and index 3 as D. The letters come
        // from the position in the array and are not stored with the options.
        const QChar letter(int(65 + i));
        document.addText(QString(letter) + QStringLiteral(". ") + textOf(options.at(i)), option);
        document.addSpacing(pt(3));
    }
}

void addQuestions(PdfDocument& document, const QList<QJsonObject>& questions) {
    for (const QJsonObject& question : questions) {
        addQuestion(document, question);
        document.addSpacing(pt(10));
    }
}

void addSectionHeading(PdfDocument& document, const QJsonObject& section) {
    const QJsonValue title = section.value(QStringLiteral("title"));
    // The fallback is for a missing or null title only; a title stored as empty text is not
    // replaced by "Section".
    QList<PdfDocument::TextBlock> lines{
        {title.isUndefined() || title.isNull() ? QStringLiteral("Section") : textOf(title),
         style(12, true)},
    };
    const QString instructions = textOf(section.value(QStringLiteral("instructions")));
    // Trimming serves the test alone: blank instructions add no line to the box, others are
    // printed with their spacing as stored.
    if (!instructions.trimmed().isEmpty())
        lines.append({instructions, style(9)});
    BoxStyle box;
    box.borderColor = Qt::black;
    box.borderWidthMm = pt(0.6);
    box.paddingMm = QMarginsF(pt(8), pt(6), pt(8), pt(6));
    document.addBox(lines, box);
}

} // namespace

PdfDocument ExamPaperPdfService::document(const QPageLayout& format, const QJsonObject& paper,
                                          const QJsonArray& questions, const QString& schoolName,
                                          const QJsonArray& sections) {
    documents::PageSetup setup;
    // Only size and orientation come from the print format. Its margins are not read; the fixed
    // ones below apply, in the order left, top, right, bottom.
    setup.pageSize = format.pageSize();
    setup.orientation = format.orientation();
    setup.marginsMm = QMarginsF(pt(36), pt(34), pt(36), pt(34));
    PdfDocument document(setup);
    document.setFooter(PdfDocument::pageOfFooter(), style(8, false, Qt::AlignRight),
                       QStringLiteral("Generated with Velmora"));

    // A blank school name leaves out the line but keeps the spacing after it.
    if (!schoolName.trimmed().isEmpty())
        document.addText(schoolName, style(16, true, Qt::AlignHCenter));
    document.addSpacing(pt(6));
    const QJsonValue title = paper.value(QStringLiteral("title"));
    document.addText(title.isUndefined() || title.isNull() ? QStringLiteral("Examination Paper")
                                                           : textOf(title),
                     style(15, true, Qt::AlignHCenter));
    document.addSpacing(pt(10));
    document.addTable(detailsTable(paper));
    document.addSpacing(pt(12));
    document.addText(QStringLiteral("Candidate Name: ") + QString(44, QLatin1Char('_')));
    document.addSpacing(pt(6));
    document.addText(QStringLiteral("Student ID: ") + QString(28, QLatin1Char('_')));
    document.addSpacing(pt(12));
    const QString instructions = textOf(paper.value(QStringLiteral("instructions")));
    if (!instructions.trimmed().isEmpty()) {
        document.addText(QStringLiteral("Instructions"), style(10, true));
        document.addSpacing(pt(4));
        document.addText(instructions);
        document.addSpacing(pt(14));
    }

    // Questions by the section they name; those without a section fall under the empty text.
    QHash<QString, QList<QJsonObject>> groups;
    // Appending in sorted order leaves each group already in question order, so the groups need no
    // sort of their own.
    for (const QJsonObject& question : sortedRows(questions))
        groups[textOf(question.value(QStringLiteral("section_id")))].append(question);
    // A section without questions still gets its heading, because value() returns an empty list
    // for an id that has no group.
    for (const QJsonObject& section : sortedRows(sections)) {
        addSectionHeading(document, section);
        document.addSpacing(pt(8));
        const QString id = textOf(section.value(QStringLiteral("id")));
        // An empty id would fetch the group of questions without a section, and these would then
        // be printed both here and at the end.
        if (!id.isEmpty())
            addQuestions(document, groups.value(id));
    }
    // A default QString equals the empty text as a hash key, so this finds the questions that name
    // no section.
    const QList<QJsonObject> unsectioned = groups.value(QString());
    if (!unsectioned.isEmpty()) {
        document.addText(QStringLiteral("Additional Questions"), style(12, true));
        document.addSpacing(pt(8));
        addQuestions(document, unsectioned);
    }
    // Both lists must be empty for this note; a paper with sections but no questions shows just
    // the section headings.
    if (sections.isEmpty() && questions.isEmpty())
        document.addText(QStringLiteral("No questions have been added to this paper yet."));
    return document;
}

QByteArray ExamPaperPdfService::build(const QPageLayout& format, const QJsonObject& paper,
                                      const QJsonArray& questions, const QString& schoolName,
                                      const QJsonArray& sections) {
    return document(format, paper, questions, schoolName, sections).toPdf();
}

} // namespace velmora::app::exams
