#pragma once

#include "platform/documents/pdf_document.h"

#include <QImage>
#include <QJsonObject>
#include <QString>

namespace velmora::app::payroll {

// One staff member's payslip for one payroll run: one A4 page with the school header, the
// earnings and deductions of the entry as the backend computed them, and the net pay. Nothing is
// recomputed. The logo is given (a null image leaves its space empty). Building throws
// std::invalid_argument for an amount that is neither a number nor missing.
namespace payslip_pdf {

// "Payslip - " and the staff member's full name ("Staff" when missing).
QString title(const QJsonObject& entry);
// "Velmora-Payslip-" and the full name ("Staff" when missing, not trimmed) with every run of
// characters other than A-Z, a-z, 0-9, "_" and "-" made one "_", then ".pdf".
QString fileName(const QJsonObject& entry);

documents::PdfDocument payslip(const QJsonObject& entry, const QJsonObject& run,
                               const QJsonObject& school, const QImage& logo);

} // namespace payslip_pdf

} // namespace velmora::app::payroll
