/*
 * Fetches one learner's published report, completes its "student" part with a signed photo link
 * and has the result built into a PDF. The steps run strictly in turn, since each needs the
 * previous one's result, and an exception from any of them leaves the caller without a file.
 */
#include "app/core/portal/portal_report.h"

#include "app/core/learners/student_photo_service.h"
#include "app/core/portal/portal_rules.h"
#include "app/core/portal/portal_service.h"
#include "app/core/reports/report_card_pdf_service.h"

#include <QJsonObject>

namespace velmora::app::portal {

QCoro::Task<PortalReportFile> portalReportCard(PortalService& service,
                                               std::optional<QString> schoolCode, QString studentId,
                                               QString termId) {
    QJsonObject report = co_await service.publishedReport(schoolCode, studentId, termId);
    QJsonObject student = report.value(QStringLiteral("student")).toObject();
    const QString photo = student.value(QStringLiteral("photo_url")).toString().trimmed();
    std::optional<QString> reference;
    if (!photo.isEmpty())
        reference = photo;
    const std::optional<QString> signedPhoto =
        co_await learners::StudentPhotoService().signedUrl(reference);
    if (signedPhoto)
        student.insert(QStringLiteral("photo_signed_url"), *signedPhoto);
    // student is a copy taken out of report, so the signed link reaches the PDF builder only once
    // it is put back.
    report.insert(QStringLiteral("student"), student);
    PortalReportFile file;
    file.pdf = co_await reports::ReportCardPdfService().build(report);
    file.fileName = reportFileName(student);
    co_return file;
}

} // namespace velmora::app::portal
