#pragma once

#include <QImage>
#include <QJsonObject>
#include <QSizeF>

class QPainter;

namespace velmora::app::reports {

// One learner's card, ready to draw: its report map and the images fetched for it (null when
// there is none, which draws a placeholder).
struct ReportCardSheet {
    QJsonObject report;
    QImage logo;
    QImage photo;
};

// An A4 page in points.
inline constexpr QSizeF reportCardPage(595.28, 841.89);

// Draws the sheet's card on a page whose top-left corner is the painter's origin and whose unit
// is the painter device's pixel. The card keeps its geometry in points and is scaled down evenly
// (never enlarged) when it is taller than the page leaves room for.
void paintReportCard(QPainter& painter, const ReportCardSheet& sheet);

} // namespace velmora::app::reports
