#pragma once

#include "app/core/reports/report_card_painter.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <vector>

class QPagedPaintDevice;

namespace velmora::app::reports {

// Report maps as printed report cards: one A4 page per learner, in the school's report style,
// with the school logo and the learner's photo fetched from the addresses the maps carry (once per
// address per document) or a placeholder in their place. Reads nothing else.
class ReportCardPdfService {
public:
    static inline const QString emptyBatch = QStringLiteral("Select at least one ready report.");
    static inline const QString documentTitle = QStringLiteral("Velmora learner reports");

    QCoro::Task<QByteArray> build(QJsonObject report);
    // Throws a FormatError for an empty list, before anything is fetched or drawn.
    QCoro::Task<QByteArray> buildBatch(QJsonArray reports);
    // The cards with their images, one per report map, in order: for printing and previews.
    QCoro::Task<std::vector<ReportCardSheet>> sheets(QJsonArray reports);

    // The sheets as a PDF, one page each.
    static QByteArray pdf(const std::vector<ReportCardSheet>& sheets);
    // The sheets on a paged device such as a printer, one page each, at full page.
    static void paint(QPagedPaintDevice& device, const std::vector<ReportCardSheet>& sheets);
    // One sheet as a picture of the page, pixelsPerPoint pixels to the point.
    static QImage picture(const ReportCardSheet& sheet, qreal pixelsPerPoint);
};

} // namespace velmora::app::reports
