#pragma once

#include "app/core/common/school_logo_image.h"
#include "platform/documents/pdf_document.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QUrl>

namespace velmora::app::payroll {

// The payslip of an entry with the school's logo, fetched once per document (SchoolLogoImage);
// a logo that cannot be had leaves its space empty. Reads no backend table.
class PayrollPdfService {
public:
    // storage: where logos may also be fetched over http, the backend's address when empty;
    // logoDeadline: how long a logo is waited for.
    explicit PayrollPdfService(QUrl storage = {},
                               std::chrono::milliseconds logoDeadline = SchoolLogoImage::deadline);

    QCoro::Task<documents::PdfDocument> payslip(QJsonObject entry, QJsonObject run,
                                                QJsonObject school);

private:
    QUrl m_storage;
    std::chrono::milliseconds m_logoDeadline;
};

} // namespace velmora::app::payroll
