/*
 * Loads the school's logo within a deadline, then builds the payslip from the given rows and that
 * image. The rows are taken by value, so they stay valid while the logo is awaited.
 */
#include "app/core/payroll/payroll_pdf_service.h"

#include "app/core/payroll/payslip_pdf.h"

namespace velmora::app::payroll {

PayrollPdfService::PayrollPdfService(QUrl storage, std::chrono::milliseconds logoDeadline)
    : m_storage(std::move(storage))
    , m_logoDeadline(logoDeadline) {}

QCoro::Task<documents::PdfDocument> PayrollPdfService::payslip(QJsonObject entry, QJsonObject run,
                                                               QJsonObject school) {
    const QJsonValue logoUrl = school.value(QStringLiteral("logo_url"));
    const QImage logo = co_await SchoolLogoImage::load(logoUrl, m_storage, m_logoDeadline);
    co_return payslip_pdf::payslip(entry, run, school, logo);
}

} // namespace velmora::app::payroll
