/*
 * Lays out two fee documents from the same statement JSON: a receipt for one payment and a
 * learner's full statement. Both read it through part() and rowsOf(), which turn absent or
 * mistyped members into empty objects and lists, so a gap in the data does not stop the layout.
 * header() describes the letterhead and title band once; receipt() draws those parts through
 * addHeader(), while statement() hands them to startSection(). Sums are printed as the JSON gives
 * them, with nothing added up here.
 */
#include "app/core/fees/fee_document_pdf.h"

#include "app/core/common/row_values.h"
#include "app/core/common/school_document.h"

#include <QJsonArray>

namespace velmora::app::fees::fee_document_pdf {

namespace {

using documents::BoxStyle;
using documents::PageSetup;
using documents::PdfDocument;
using documents::PdfTable;
using documents::TextStyle;
using namespace school_document;

// Shared by the head rows of the statement tables and the receipt's ID strip, so a change shows in
// both documents.
const QColor tint(232, 238, 247);

// toObject() gives an empty object for an absent, null or mistyped member, so lookups can be
// chained without a test at each level.
QJsonObject part(const QJsonObject& statement, const char* key) {
    return statement.value(QLatin1String(key)).toObject();
}

// Skips elements that are not objects, where MockData::rows() throws on them. An absent or
// mistyped member gives no rows.
QList<QJsonObject> rowsOf(const QJsonObject& statement, const char* key) {
    QList<QJsonObject> rows;
    for (const QJsonValue& value : statement.value(QLatin1String(key)).toArray()) {
        if (value.isObject())
            rows.append(value.toObject());
    }
    return rows;
}

// A blank name becomes "Learner", so that a title reads "Fee Statement - Learner" and does not end
// in a bare dash. Only the test trims; a real name is returned as stored.
QString learnerName(const QJsonObject& statement) {
    const QString name = textOf(part(statement, "student").value(QStringLiteral("full_name")));
    return name.trimmed().isEmpty() ? QStringLiteral("Learner") : name;
}

// The name lies two levels down, in the "classes" object of the enrolment.
QString className(const QJsonObject& statement) {
    return text(rowOf(part(statement, "enrolment"), QStringLiteral("classes"))
                    .value(QStringLiteral("name")));
}

QString feeItemName(const QJsonObject& charge) {
    return text(rowOf(charge, QStringLiteral("fee_items")).value(QStringLiteral("name")));
}

// The school header and the title band under it.
QList<PdfDocument::HeaderPart> header(const QJsonObject& school, const QImage& logo,
                                      const QString& title) {
    // The order of the list is the order on the page, from top to bottom.
    return {
        letterhead(school, logo, 62, 15, QStringLiteral("-")),
        PdfDocument::SpacingBlock{pt(10)},
        PdfDocument::BandBlock{title, navy, style(10, true, Qt::white, Qt::AlignHCenter), pt(7)},
    };
}

// Each part holds one kind of block, and get_if() gives null for the other kinds, so one branch
// runs for a part. A kind without a branch is passed over in silence: a new kind of block used in
// header() needs its branch here.
void addHeader(PdfDocument& document, const QList<PdfDocument::HeaderPart>& parts) {
    for (const PdfDocument::HeaderPart& item : parts) {
        if (const auto* head = std::get_if<PdfDocument::LetterheadBlock>(&item))
            document.addLetterhead(*head);
        else if (const auto* gap = std::get_if<PdfDocument::SpacingBlock>(&item))
            document.addSpacing(gap->mm);
        else if (const auto* band = std::get_if<PdfDocument::BandBlock>(&item))
            document.addBand(band->text, band->fill, band->style, band->paddingMm);
    }
}

// Takes points and stores millimetres: frame(1, 15) gives a line of about 0.35 mm and a padding of
// about 5.29 mm on each side.
BoxStyle frame(qreal borderPoints, qreal paddingPoints) {
    BoxStyle box;
    box.borderColor = navy;
    box.borderWidthMm = pt(borderPoints);
    box.paddingMm =
        QMarginsF(pt(paddingPoints), pt(paddingPoints), pt(paddingPoints), pt(paddingPoints));
    return box;
}

// A statement table: a grey grid, a tinted head row that is not repeated on a new page.
PdfTable gridTable(const QStringList& headers, const QList<qreal>& weights) {
    PdfTable table;
    table.headers = headers;
    // Headers, weights, alignments and row cells are matched by position, so adding or moving a
    // column means changing all of them together.
    table.columnWeights = weights;
    table.headerStyle = style(7.4, true);
    table.bodyStyle = style(7.4, false);
    table.headerFill = tint;
    table.borderColor = gridGrey;
    table.borderWidthMm = pt(0.55);
    table.cellPaddingMm = pt(5);
    table.repeatHeader = false;
    return table;
}

} // namespace

// Uses the last eight characters in upper case: an id ending in "5e6f7a8b" gives
// "VLM-RCPT-5E6F7A8B", and a short id such as "42" is used whole. The number is derived from the
// id alone, so printing a payment again gives the same one.
QString receiptNumber(const QJsonValue& paymentId) {
    const QString id = textOf(paymentId).toUpper();
    return QStringLiteral("VLM-RCPT-") + (id.size() >= 8 ? id.right(8) : id);
}

QString receiptTitle(const QJsonObject& statement) {
    return QStringLiteral("Payment Receipt - ") + learnerName(statement);
}

QString statementTitle(const QJsonObject& statement) {
    return QStringLiteral("Fee Statement - ") + learnerName(statement);
}

// The payment supplies the amount, date, method and reference; the learner, class, year, school
// and fee item come from the statement. The two must therefore belong to the same learner, which
// is not checked here.
PdfDocument receipt(const QJsonObject& payment, const QJsonObject& statement, const QImage& logo) {
    const QJsonObject student = part(statement, "student");
    QJsonObject charge;
    const QString chargeId = textOf(payment.value(QStringLiteral("charge_id")));
    // Both ids are compared as text, and the first match wins. Without a match the charge stays
    // empty and the Fee Item row prints "-".
    for (const QJsonObject& candidate : rowsOf(statement, "charges")) {
        if (textOf(candidate.value(QStringLiteral("id"))) == chargeId) {
            charge = candidate;
            break;
        }
    }
    const QString received = amount(payment.value(QStringLiteral("amount")));

    PageSetup setup;
    setup.marginsMm = QMarginsF(pt(34), pt(34), pt(34), pt(34));
    setup.borderColor = navy;
    setup.borderWidthMm = pt(1.5);
    // Margin and padding together fix the width left for content: 595.28 points of A4 less 2 * 34
    // and 2 * 22 leaves 483.28. The column weights of the details table add up to that figure, so
    // they must follow any change here.
    setup.framePaddingMm = pt(22);
    PdfDocument document(setup);
    document.setTitle(receiptTitle(statement));
    addHeader(document,
              header(part(statement, "school"), logo, QStringLiteral("OFFICIAL PAYMENT RECEIPT")));

    document.addSpacing(pt(14));
    BoxStyle strip;
    // A default QColor is invalid, that is, no colour at all. The details table gets the same for
    // its border.
    strip.borderColor = QColor();
    strip.fill = tint;
    strip.paddingMm = QMarginsF(pt(12), pt(9), pt(12), pt(9));
    document.addSplitBox({QStringLiteral("Receipt ID"), style(10, true)},
                         {receiptNumber(payment.value(QStringLiteral("id"))), style(10, true)},
                         strip);

    document.addSpacing(pt(16));
    PdfTable details;
    // The label column is 100 points of the 483.28 between the frame's padding.
    details.columnWeights = {100, 383.28};
    // Styles go by column: bold grey for the labels, plain for the values. Each row below must
    // keep to that pair.
    details.columnStyles = {style(9, true, grey), style(9, false)};
    details.borderColor = QColor();
    details.cellPaddingMm = pt(4);
    const QJsonObject year = part(statement, "academic_year");
    details.rows = {
        {QStringLiteral("Learner"), text(student.value(QStringLiteral("full_name")))},
        {QStringLiteral("Student ID"), text(student.value(QStringLiteral("student_code")))},
        {QStringLiteral("Class"), className(statement)},
        {QStringLiteral("Academic Year"), text(year.value(QStringLiteral("name")))},
        {QStringLiteral("Payment Date"), date(payment.value(QStringLiteral("paid_at")))},
        {QStringLiteral("Payment Method"), text(payment.value(QStringLiteral("payment_method")))},
        {QStringLiteral("Reference"), text(payment.value(QStringLiteral("reference")))},
        {QStringLiteral("Fee Item"), charge.isEmpty() ? QStringLiteral("-") : feeItemName(charge)},
    };
    document.addTable(details);

    document.addSpacing(pt(18));
    document.addSplitBox({QStringLiteral("AMOUNT RECEIVED"), style(11, true)},
                         {received, style(18, true, Qt::black, Qt::AlignRight)}, frame(1, 15));

    // What is added from here on forms the foot of the receipt, so new body content belongs above
    // this call.
    document.pushToFoot();
    document.addRule(QColor(205, 210, 218), pt(0.8));
    document.addSpacing(pt(6));
    document.addTextRow(QStringLiteral("Recorded by: School Administration"), style(8, false, grey),
                        QStringLiteral("Generated with Velmora"), style(8, true), pt(12));
    return document;
}

// Inside the body the name statement means the parameter, which hides the function. The tables are
// filled first and added later; the order of the add calls decides the order on the page.
PdfDocument statement(const QJsonObject& statement, const QImage& logo) {
    const QJsonObject student = part(statement, "student");
    const QJsonObject year = part(statement, "academic_year");
    const QList<QJsonObject> charges = rowsOf(statement, "charges");
    const QList<QJsonObject> payments = rowsOf(statement, "payments");
    // The totals are read from the statement and not summed from the rows, so they stay as sent
    // even when rowsOf() skips an element. The balance text is used twice, in the box near the top
    // and in the closing line, which keeps the two equal.
    const QString due = amount(statement.value(QStringLiteral("amount_due")));
    const QString paid = amount(statement.value(QStringLiteral("amount_paid")));
    const QString balance = amount(statement.value(QStringLiteral("balance")));

    // The weights are shares of the width: they total 7.3, so Fee Item gets 3.4 / 7.3, about 47%,
    // and each sum about 18%.
    PdfTable chargeTable = gridTable({QStringLiteral("Fee Item"), QStringLiteral("Due"),
                                      QStringLiteral("Paid"), QStringLiteral("Balance")},
                                     {3.4, 1.3, 1.3, 1.3});
    chargeTable.alignments = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
    for (const QJsonObject& charge : charges) {
        // A charge keeps its paid sum under "paid", while the statement's total is under
        // "amount_paid".
        chargeTable.rows.append({feeItemName(charge),
                                 amount(charge.value(QStringLiteral("amount_due"))),
                                 amount(charge.value(QStringLiteral("paid"))),
                                 amount(charge.value(QStringLiteral("balance")))});
    }
    PdfTable paymentTable =
        gridTable({QStringLiteral("Date"), QStringLiteral("Method"), QStringLiteral("Reference"),
                   QStringLiteral("Status"), QStringLiteral("Amount")},
                  {1.5, 2.0, 1.7, 1.5, 1.7});
    paymentTable.alignments = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft,
                               Qt::AlignRight};
    // Payments of every status are listed; none is left out, and the Status column tells them
    // apart.
    for (const QJsonObject& payment : payments) {
        paymentTable.rows.append({date(payment.value(QStringLiteral("paid_at"))),
                                  text(payment.value(QStringLiteral("payment_method"))),
                                  text(payment.value(QStringLiteral("reference"))),
                                  text(payment.value(QStringLiteral("status"))),
                                  amount(payment.value(QStringLiteral("amount")))});
    }

    PageSetup setup;
    // There is no frame here, so only the margins count: 595.28 less 2 * 30 leaves the 535.28
    // points that the identity columns share.
    setup.marginsMm = QMarginsF(pt(30), pt(30), pt(30), pt(30));
    PdfDocument document(setup);
    document.setTitle(statementTitle(statement));
    // Takes the header as parts, with the 14-point gap as an argument, where receipt() adds both
    // to the document itself.
    document.startSection(
        header(part(statement, "school"), logo, QStringLiteral("LEARNER FEE STATEMENT")), pt(14));

    PdfTable identity;
    // The label columns are 82 points each of the 535.28 between the margins.
    identity.columnWeights = {82, 185.64, 82, 185.64};
    identity.columnStyles = {style(8.5, true), style(8.5, false), style(8.5, true),
                             style(8.5, false)};
    identity.borderColor = gridGrey;
    identity.borderWidthMm = pt(0.6);
    identity.cellPaddingMm = pt(5);
    // Each row holds two label and value pairs, which is why the column styles alternate between
    // bold and plain.
    identity.rows = {
        {QStringLiteral("Learner"), text(student.value(QStringLiteral("full_name"))),
         QStringLiteral("Student ID"), text(student.value(QStringLiteral("student_code")))},
        {QStringLiteral("Class"), className(statement), QStringLiteral("Academic Year"),
         text(year.value(QStringLiteral("name")))},
    };
    document.addTable(identity);

    document.addSpacing(pt(14));
    // Stacks a small label over a larger figure, so that the three boxes below look alike.
    const auto total = [](const QString& label, const QString& figure) {
        return QList<PdfDocument::TextBlock>{{label, style(7.5, false)},
                                             {figure, style(11, true, navy)}};
    };
    document.addBoxes({total(QStringLiteral("Total Due"), due),
                       total(QStringLiteral("Total Paid"), paid),
                       total(QStringLiteral("Balance"), balance)},
                      frame(0.7, 10), pt(8));

    // One style for both section headings, so CHARGES and PAYMENTS cannot drift apart.
    const TextStyle section = style(9.5, true, navy);
    document.addSpacing(pt(16));
    document.addText(QStringLiteral("CHARGES"), section);
    document.addSpacing(pt(6));
    // Added even when there are no charges; the table then has its headers and no rows. The same
    // holds for payments.
    document.addTable(chargeTable);
    document.addSpacing(pt(14));
    document.addText(QStringLiteral("PAYMENTS"), section);
    document.addSpacing(pt(6));
    document.addTable(paymentTable);

    document.addSpacing(pt(18));
    document.addSplitBox({QStringLiteral("Outstanding Balance"), style(10, true, navy)},
                         {balance, style(13, true, navy, Qt::AlignRight)}, frame(0.9, 10));
    document.addSpacing(pt(26));
    document.addText(
        QStringLiteral("This statement is generated from posted school finance records."),
        style(8, false, grey));
    document.addSpacing(pt(4));
    document.addText(QStringLiteral("Generated with Velmora"), style(8, true, navy));
    return document;
}

} // namespace velmora::app::fees::fee_document_pdf
