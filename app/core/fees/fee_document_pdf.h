#pragma once

#include "platform/documents/pdf_document.h"

#include <QImage>
#include <QJsonObject>
#include <QString>

namespace velmora::app::fees {

// The two printed fee documents of a learner's statement map (feeStatement): the one-page
// official receipt of a payment and the statement, which runs over as many A4 pages as it needs
// with the school header on each. The logo is given (a null image leaves its space empty); the
// figures printed are the statement's own. Building throws std::invalid_argument for an amount
// that is neither a number nor missing.
namespace fee_document_pdf {

// "VLM-RCPT-" and the payment id upper-cased, only its last 8 characters when it is longer.
QString receiptNumber(const QJsonValue& paymentId);
QString receiptTitle(const QJsonObject& statement);
QString statementTitle(const QJsonObject& statement);

documents::PdfDocument receipt(const QJsonObject& payment, const QJsonObject& statement,
                               const QImage& logo);
documents::PdfDocument statement(const QJsonObject& statement, const QImage& logo);

} // namespace fee_document_pdf

} // namespace velmora::app::fees
