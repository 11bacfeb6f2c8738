/*
 * Writes the same class list as an Excel workbook with one sheet per group, or as a PDF with one
 * section and table per group. Both take groups in the form ClassListData::groups() returns, share
 * the title lines and column headers, and keep the rows in the order given. Numbering starts at 1
 * again in each group. A birth date that cannot be read raises a FormatError while its row is
 * being built, so no partial file is returned.
 */
#include "app/core/learners/class_list_export.h"

#include "platform/base/errors.h"
#include "platform/documents/pdf_document.h"
#include "platform/documents/xlsx_writer.h"

namespace velmora::app::learners {

namespace {

const QColor headerBlue(23, 74, 135);

QStringList columnHeaders(bool datesOfBirth) {
    QStringList headers{QStringLiteral("No."), QStringLiteral("Student code"),
                        QStringLiteral("Name"), QStringLiteral("Gender")};
    // The date column comes last, so leaving it out does not move the others; excel() and pdf()
    // rely on these positions.
    if (datesOfBirth)
        headers.append(QStringLiteral("Date of birth"));
    return headers;
}

} // namespace

QStringList ClassListExport::titleLines(const ClassListHeading& heading, const QString& label,
                                        qsizetype count) {
    // The count is that of the group, not of the class: twelve girls give "Girls: 12 learners".
    return {heading.schoolName + QStringLiteral(" - ") + heading.className,
            QStringLiteral("Academic year: ") + heading.academicYearName,
            QStringLiteral("Class teacher: ") + heading.classTeacherName,
            label + QStringLiteral(": ") + QString::number(count) + QStringLiteral(" learners")};
}

QByteArray ClassListExport::excel(const ClassListHeading& heading, const ClassListGroups& groups,
                                  bool datesOfBirth) {
    if (groups.isEmpty())
        throw FormatError(QStringLiteral("No learners to export."));
    const QStringList headers = columnHeaders(datesOfBirth);
    const QList<double> widths{7, 20, 38, 16, 20};
    QByteArray bytes;
    try {
        documents::XlsxWriter writer;
        bool first = true;
        for (const auto& [label, rows] : groups) {
            documents::XlsxSheetWriter& sheet = writer.addSheet(label);
            if (first)
                sheet.activate();
            first = false;
            const QStringList title = titleLines(heading, label, rows.size());
            for (int line = 0; line < title.size(); ++line)
                sheet.writeText(line, 0, title.at(line));
            documents::XlsxCellStyle headerStyle;
            headerStyle.bold = true;
            headerStyle.fontColor = QColor(0xFF, 0xFF, 0xFF);
            headerStyle.fill = headerBlue;
            headerStyle.fontSize = 11;
            for (int column = 0; column < headers.size(); ++column) {
                // Rows count from 0: the title fills 0 to 3, row 4 stays empty, the headers take
                // row 5 and learner i goes to 6 + i, so the third learner is on row 8. A longer
                // title would need these numbers moved.
                sheet.writeText(5, column, headers.at(column), headerStyle);
                sheet.setColumnWidth(column, widths.at(column));
            }
            for (int i = 0; i < rows.size(); ++i) {
                const ClassListRow& row = rows.at(i);
                // One style object serves the whole row: the fill stays while the number format
                // changes, so each format must be set before the write that uses it.
                documents::XlsxCellStyle cell;
                cell.fontSize = 11;
                cell.fill = i % 2 == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xF0, 0xF5, 0xFB);
                const int at = 6 + i;
                cell.numberFormat = QStringLiteral("General");
                sheet.writeNumber(at, 0, i + 1, cell);
                // "@" is Excel's text format, which keeps a code such as "0012" from turning into
                // the number 12 when the cell is edited.
                cell.numberFormat = QStringLiteral("@");
                sheet.writeText(at, 1, row.studentCode, cell);
                sheet.writeText(at, 2, row.displayName, cell);
                sheet.writeText(at, 3, row.gender, cell);
                if (datesOfBirth) {
                    cell.numberFormat = QStringLiteral("dd mmm yyyy");
                    const std::optional<QDate> born = ClassListData::birthDate(row.dateOfBirth);
                    // A missing date still gets a styled blank cell, so the row's shading runs on
                    // to the last column.
                    if (born)
                        sheet.writeDate(at, 4, *born, cell);
                    else
                        sheet.writeBlank(at, 4, cell);
                }
            }
        }
        bytes = writer.save();
    } catch (const documents::DocumentWriteError&) {
        // A writer failure leaves no bytes and so meets the check below, which reports it and an
        // empty result with the same sentence.
        bytes.clear();
    }
    if (bytes.isEmpty())
        throw FormatError(QStringLiteral("The Excel file could not be generated."));
    return bytes;
}

QByteArray ClassListExport::pdf(const ClassListHeading& heading, const ClassListGroups& groups,
                                bool datesOfBirth) {
    documents::PageSetup page;
    // Lengths go in as millimetres but are chosen in points, 72 to the inch of 25.4 mm: 28 points
    // are about 9.88 mm, and the 5 points of cell padding below about 1.76 mm.
    const qreal margin = 28 * 25.4 / 72; // 28 points
    page.marginsMm = QMarginsF(margin, margin, margin, margin);
    documents::PdfDocument document(page);
    document.setFooter(documents::PdfDocument::pageOfFooter(),
                       documents::TextStyle{9, false, Qt::black, Qt::AlignRight});
    const QStringList headers = columnHeaders(datesOfBirth);
    QList<qreal> weights{0.45, 1.3, 2.4, 0.8, 1.15};
    // Drops the fifth weight when the date column is off, so that there is one weight for each
    // header.
    weights.resize(headers.size());
    for (const auto& [label, rows] : groups) {
        const QStringList title = titleLines(heading, label, rows.size());
        QList<documents::PdfDocument::TextBlock> lines{{title.at(0), {16, true}}};
        for (int line = 1; line < title.size(); ++line)
            lines.append({title.at(line), {}});
        document.startSection(lines, 12 * 25.4 / 72);
        documents::PdfTable table;
        table.headers = headers;
        table.columnWeights = weights;
        table.headerFill = headerBlue;
        table.headerStyle = documents::TextStyle{9, true, Qt::white};
        table.headerAlignment = Qt::AlignHCenter;
        table.bodyStyle = documents::TextStyle{9};
        table.borderColor = Qt::black;
        table.borderWidthMm = 25.4 / 72;
        table.cellPaddingMm = 5 * 25.4 / 72;
        for (int i = 0; i < rows.size(); ++i) {
            const ClassListRow& row = rows.at(i);
            QStringList cells{QString::number(i + 1), row.studentCode, row.displayName, row.gender};
            if (datesOfBirth) {
                const std::optional<QDate> born = ClassListData::birthDate(row.dateOfBirth);
                // A missing date adds an empty cell, so the row keeps as many cells as there are
                // headers.
                cells.append(born ? born->toString(QStringLiteral("dd/MM/yyyy")) : QString());
            }
            table.rows.append(cells);
        }
        document.addTable(table);
    }
    return document.toPdf();
}

} // namespace velmora::app::learners
