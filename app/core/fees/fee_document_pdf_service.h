#pragma once

#include "app/core/common/school_logo_image.h"
#include "platform/documents/pdf_document.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QUrl>

namespace velmora::app::fees {

// The fee documents of a statement map with the school's logo, fetched once per document
// (SchoolLogoImage); a logo that cannot be had leaves its space empty. Reads no backend table.
class FeeDocumentPdfService {
public:
    // storage: where logos may also be fetched over http, the backend's address when empty;
    // logoDeadline: how long a logo is waited for.
    explicit FeeDocumentPdfService(
        QUrl storage = {}, std::chrono::milliseconds logoDeadline = SchoolLogoImage::deadline);

    // The official receipt of one payment of the statement, one A4 page.
    QCoro::Task<documents::PdfDocument> receipt(QJsonObject payment, QJsonObject statement);
    // The learner's statement, on as many A4 pages as it needs.
    QCoro::Task<documents::PdfDocument> statement(QJsonObject statement);

private:
    QUrl m_storage;
    std::chrono::milliseconds m_logoDeadline;
};

} // namespace velmora::app::fees
