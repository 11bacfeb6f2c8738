/*
 * Shows a finished page image, scaled to a fixed width, in a scroll area inside a dialog with a
 * "Close" action.
 */
#include "app/features/settings/report_style_preview_dialog.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

namespace velmora::app {

namespace {
constexpr int dialogWidth = 760;
// Used only to size the scroll area, which becomes 650 - 150 = 500 high.
constexpr int dialogHeight = 650;
constexpr int pageWidth = 680;
} // namespace

ReportStylePreviewDialog::ReportStylePreviewDialog(QWidget* parent, const QImage& page)
    : DialogBase(parent, title) {
    setPanelMaxWidth(dialogWidth);
    auto* picture = new QLabel;
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The width is in image pixels: at a device pixel ratio of 2 the page is scaled to 1360, which
    // fills 680 on screen and stays sharp.
    picture->setPixmap(QPixmap::fromImage(
        page.scaledToWidth(pageWidth * page.devicePixelRatio(), Qt::SmoothTransformation)));
    picture->setAccessibleName(title);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(picture);
    // The dialog's title and its close button take the rest of its height.
    scroll->setFixedHeight(dialogHeight - 150);
    setContent(scroll);
    addAction(QStringLiteral("Close"), false);
}

} // namespace velmora::app
