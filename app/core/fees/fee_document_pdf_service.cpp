/*
 * Loads the school logo that a statement map names, then passes the map and the image to the
 * fee_document_pdf builders, so drawing starts only after the load has ended. The maps are taken
 * by value because the coroutine may still need them after the caller's own objects are gone.
 */
#include "app/core/fees/fee_document_pdf_service.h"

#include "app/core/fees/fee_document_pdf.h"

namespace velmora::app::fees {

namespace {

QJsonValue logoOf(const QJsonObject& statement) {
    // A school that is missing or not an object reads as an empty object, so the result is an
    // undefined value and not an error.
    return statement.value(QStringLiteral("school")).toObject().value(QStringLiteral("logo_url"));
}

} // namespace

FeeDocumentPdfService::FeeDocumentPdfService(QUrl storage, std::chrono::milliseconds logoDeadline)
    : m_storage(std::move(storage))
    , m_logoDeadline(logoDeadline) {}

QCoro::Task<documents::PdfDocument> FeeDocumentPdfService::receipt(QJsonObject payment,
                                                                   QJsonObject statement) {
    const QImage logo =
        co_await SchoolLogoImage::load(logoOf(statement), m_storage, m_logoDeadline);
    co_return fee_document_pdf::receipt(payment, statement, logo);
}

QCoro::Task<documents::PdfDocument> FeeDocumentPdfService::statement(QJsonObject statement) {
    const QImage logo =
        co_await SchoolLogoImage::load(logoOf(statement), m_storage, m_logoDeadline);
    co_return fee_document_pdf::statement(statement, logo);
}

} // namespace velmora::app::fees
