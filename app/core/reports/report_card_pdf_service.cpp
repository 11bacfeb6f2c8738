/*
 * Turns report maps into finished pages: it pairs each report with its two images, then has
 * paintReportCard draw one page per pair. The same sheets can go to a PDF, to any paged device or
 * to a picture, so fetching, which is asynchronous, stays apart from drawing, which is not. Each
 * output sets its resolution before a painter begins, because the card's scale is read from the
 * device.
 */
#include "app/core/reports/report_card_pdf_service.h"

#include "app/core/common/performance_trace.h"
#include "app/core/reports/report_image_cache.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/documents/pdf_metadata.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace velmora::app::reports {

namespace {

constexpr int pdfResolution = 600;

// The stored address is used only when the signed one is null or missing; an empty signed address
// still counts as present.
QJsonValue imageAddress(const QJsonObject& report, const char* part, const char* signedKey,
                        const char* storedKey) {
    const QJsonObject row = report.value(QLatin1String(part)).toObject();
    const QJsonValue signedAddress = row.value(QLatin1String(signedKey));
    return signedAddress.isNull() || signedAddress.isUndefined()
               ? row.value(QLatin1String(storedKey))
               : signedAddress;
}

QPageLayout fullA4() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

} // namespace

QCoro::Task<QByteArray> ReportCardPdfService::build(QJsonObject report) {
    const QJsonArray reports{report};
    co_return co_await buildBatch(reports);
}

QCoro::Task<QByteArray> ReportCardPdfService::buildBatch(QJsonArray reports) {
    // The lambda is itself a coroutine and reads its captures from the closure, so it stays a
    // named local that lives until the await below is over.
    const auto work = [this, reports]() -> QCoro::Task<QByteArray> {
        if (reports.isEmpty())
            throw FormatError(emptyBatch);
        const std::vector<ReportCardSheet> made = co_await sheets(reports);
        co_return pdf(made);
    };
    co_return co_await PerformanceTrace::measure(QStringLiteral("reports.pdf"), work);
}

QCoro::Task<std::vector<ReportCardSheet>> ReportCardPdfService::sheets(QJsonArray reports) {
    ReportImageCache images;
    std::vector<ReportCardSheet> made;
    for (const QJsonValue& value : reports) {
        ReportCardSheet sheet{value.toObject(), {}, {}};
        // The logo first, then the photo: one fetch is waited for at a time.
        sheet.logo = co_await images.load(
            imageAddress(sheet.report, "school", "logo_signed_url", "logo_url"));
        sheet.photo = co_await images.load(
            imageAddress(sheet.report, "student", "photo_signed_url", "photo_url"));
        made.push_back(std::move(sheet));
    }
    co_return made;
}

QByteArray ReportCardPdfService::pdf(const std::vector<ReportCardSheet>& sheets) {
    return documents::describedPdf(documentTitle, [&sheets](QPdfWriter& writer) {
        writer.setResolution(pdfResolution);
        paint(writer, sheets);
    });
}

void ReportCardPdfService::paint(QPagedPaintDevice& device,
                                 const std::vector<ReportCardSheet>& sheets) {
    device.setPageLayout(fullA4());
    // The page layout is set before begin, which opens the first page; that is also why newPage is
    // called just for the later sheets.
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("the report cards could not be painted");
    bool first = true;
    for (const ReportCardSheet& sheet : sheets) {
        if (!first)
            device.newPage();
        first = false;
        paintReportCard(painter, sheet);
    }
    painter.end();
}

QImage ReportCardPdfService::picture(const ReportCardSheet& sheet, qreal pixelsPerPoint) {
    // At 2 pixels per point the picture is 1191 by 1684 pixels and has 5669 dots per metre, which
    // reads back as 144 dpi. paintReportCard scales by that dpi, so it must be set before drawing
    // or the card would not match the picture's size.
    const QSize size = (reportCardPage * pixelsPerPoint).toSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Dots per metre for pixelsPerPoint pixels to the point (72 points to the inch).
    const int dotsPerMetre = qRound(pixelsPerPoint * 72.0 / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintReportCard(painter, sheet);
    painter.end();
    return image;
}

} // namespace velmora::app::reports
