/*
 * Builds one payslip as a PDF document from three JSON objects (entry, run and school) and a logo
 * image. Amounts become text before the page is set up. The page is then filled from top to
 * bottom: letterhead, band, details table, earnings, deductions and the net pay box, with the note
 * and the closing line at the foot. The three tables start from one grid style, and the document
 * title and file name share one lookup of the staff name, so they agree.
 */
#include "app/core/payroll/payslip_pdf.h"

#include "app/core/common/row_values.h"
#include "app/core/common/school_document.h"

#include <QRegularExpression>
#include <utility>

namespace velmora::app::payroll::payslip_pdf {

namespace {

using documents::BoxStyle;
using documents::PageSetup;
using documents::PdfDocument;
using documents::PdfTable;
using documents::TextStyle;
using namespace school_document;

const QColor totalShade(226, 232, 240);

// The staff member's name as stored, "Staff" when missing.
QString staffName(const QJsonObject& entry) {
    // Only a missing, null or non-text name is replaced. An empty string is still text, so it
    // comes back empty and the title is then just "Payslip - ".
    const QJsonValue name =
        rowOf(entry, QStringLiteral("school_users")).value(QStringLiteral("full_name"));
    return name.isString() ? name.toString() : QStringLiteral("Staff");
}

// The details and amount tables share their grid and cells.
PdfTable gridTable(const QList<qreal>& weights) {
    PdfTable table;
    table.columnWeights = weights;
    table.bodyStyle = style(7.8, false);
    table.borderColor = gridGrey;
    table.borderWidthMm = pt(0.55);
    table.cellPaddingMm = pt(6);
    return table;
}

// Amount rows whose last row, the total, is bold and shaded.
PdfTable amountTable(const QList<std::pair<QString, QJsonValue>>& rows) {
    // With weights of 3.8 to 1.6 the labels get about 70 percent of the width (3.8 / 5.4) and the
    // amounts the rest.
    PdfTable table = gridTable({3.8, 1.6});
    table.alignments = {Qt::AlignLeft, Qt::AlignRight};
    for (const auto& [label, value] : rows)
        table.rows.append({label, amount(value)});
    // Row styles and fills are keyed by row index, so the total's index is taken once all rows are
    // in: 4 for five rows, 3 for four. Callers must pass at least one row, with the total last.
    const qsizetype total = table.rows.size() - 1;
    table.rowStyles.insert(total, style(7.8, true));
    table.rowFills.insert(total, totalShade);
    return table;
}

// Adds a gap below the heading only; the space above it is the caller's to add.
void addSection(PdfDocument& document, const QString& title) {
    document.addText(title, style(9.5, true, navy));
    document.addSpacing(pt(6));
}

} // namespace

QString title(const QJsonObject& entry) {
    return QStringLiteral("Payslip - ") + staffName(entry);
}

QString fileName(const QJsonObject& entry) {
    // The pattern is compiled once and reused by later calls. It works on the string staffName
    // returns, so the entry keeps its name. For example "Zoë (Night)" becomes "Zo_Night_": the run
    // "ë (" collapses to one underscore and the closing bracket to another.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]+"));
    return QStringLiteral("Velmora-Payslip-") +
           staffName(entry).replace(unsafe, QStringLiteral("_")) + QStringLiteral(".pdf");
}

PdfDocument payslip(const QJsonObject& entry, const QJsonObject& run, const QJsonObject& school,
                    const QImage& logo) {
    // The joined rows are nested: the account sits inside the entry and the staff profile inside
    // the account. The run supplies only the label and the two period dates.
    const QJsonObject staff = rowOf(entry, QStringLiteral("school_users"));
    const QJsonObject profile = rowOf(staff, QStringLiteral("staff_profiles"));
    const auto value = [&entry](const char* key) { return entry.value(QLatin1String(key)); };
    // Read every amount first: a value that is no number stops the document before it is laid out.
    const PdfTable earnings = amountTable({
        {QStringLiteral("Basic Salary"), value("basic_salary")},
        {QStringLiteral("Housing Allowance"), value("housing_allowance")},
        {QStringLiteral("Transport Allowance"), value("transport_allowance")},
        {QStringLiteral("Other Allowance"), value("other_allowance")},
        {QStringLiteral("Gross Salary"), value("gross_salary")},
    });
    const PdfTable deductions = amountTable({
        {QStringLiteral("SSNIT / Pension"), value("ssnit_employee")},
        {QStringLiteral("PAYE / Income Tax"), value("paye_tax")},
        {QStringLiteral("Other Deductions"), value("other_deductions")},
        {QStringLiteral("Total Deductions"), value("total_deductions")},
    });
    const QString net = amount(value("net_salary"));

    // Lengths are written in points and converted by pt, because the setup's fields take
    // millimetres; 34 points is about 12 mm.
    PageSetup setup;
    setup.marginsMm = QMarginsF(pt(34), pt(34), pt(34), pt(34));
    setup.borderColor = navy;
    setup.borderWidthMm = pt(1.4);
    // An A4 page is 595.28 points wide. Taking off 34 of margin and 22 of padding on both sides
    // leaves 483.28, which is the sum of the details table's two column weights. Change the
    // weights too if margin or padding changes.
    setup.framePaddingMm = pt(22);
    PdfDocument document(setup);
    document.setTitle(title(entry));
    document.addLetterhead(letterhead(school, logo, 64, 14, QStringLiteral("SCHOOL")));
    document.addSpacing(pt(18));
    document.addBand(QStringLiteral("STAFF PAYSLIP"), navy,
                     style(11, true, Qt::white, Qt::AlignHCenter), pt(8));

    document.addSpacing(pt(15));
    // The label column is 105 points of the 483.28 between the frame's padding.
    PdfTable details = gridTable({105, 378.28});
    details.columnStyles = {style(7.8, true), style(7.8, false)};
    // The name goes through text here and not through staffName, so the "Staff" fallback of the
    // title and file name does not apply to this row.
    details.rows = {
        {QStringLiteral("Staff Name"), text(staff.value(QStringLiteral("full_name")))},
        {QStringLiteral("Staff Code"), text(profile.value(QStringLiteral("staff_code")))},
        {QStringLiteral("Job Title"), text(profile.value(QStringLiteral("job_title")))},
        {QStringLiteral("Payroll Period"), text(run.value(QStringLiteral("label")))},
        {QStringLiteral("Period"), date(run.value(QStringLiteral("period_start"))) +
                                       QStringLiteral(" — ") +
                                       date(run.value(QStringLiteral("period_end")))},
    };
    document.addTable(details);

    document.addSpacing(pt(18));
    addSection(document, QStringLiteral("Earnings"));
    document.addTable(earnings);
    document.addSpacing(pt(15));
    addSection(document, QStringLiteral("Deductions"));
    document.addTable(deductions);

    document.addSpacing(pt(17));
    BoxStyle box;
    box.borderColor = navy;
    box.borderWidthMm = pt(1.2);
    box.paddingMm = QMarginsF(pt(13), pt(13), pt(13), pt(13));
    document.addSplitBox({QStringLiteral("NET PAY"), style(11, true, navy)},
                         {net, style(18, true, navy, Qt::AlignRight)}, box);

    // The note, rule and closing line are added after this call so that they form the foot of the
    // page. Anything meant for the body has to be added before it.
    document.pushToFoot();
    const QString note = textOf(value("note"));
    // Trimming only decides whether there is a note; the text is printed as stored. A blank note
    // leaves out the heading and the gap as well.
    if (!note.trimmed().isEmpty()) {
        addSection(document, QStringLiteral("Payroll Note"));
        document.addText(note, style(8.2, false));
        document.addSpacing(pt(12));
    }
    document.addRule(QColor(205, 210, 218), pt(0.8));
    document.addSpacing(pt(6));
    document.addText(QStringLiteral("Generated with Velmora"),
                     style(7, false, grey, Qt::AlignHCenter));
    return document;
}

} // namespace velmora::app::payroll::payslip_pdf
