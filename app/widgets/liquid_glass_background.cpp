/*
 * Paints a gradient over the whole widget and lays three blurred circles on it, with the child
 * filling the widget above them. Each circle is rendered on the first paint that needs it, then
 * kept in a function static. Only the positions depend on the widget's size, so a resize never
 * blurs again.
 */
#include "app/widgets/liquid_glass_background.h"

#include "app/theme/app_colors.h"
#include "app/widgets/soft_shadow.h"

#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

constexpr qreal circleBlurSigma = 48;

// A circle of the given diameter and colour, blurred; the image has a margin on every side.
struct Glow {
    QImage image; // at softScale of its drawn size
    int margin = 0;
    int side = 0;
};

Glow blurredCircle(int diameter, quint32 argb) {
    // Three sigmas leave the blur room to fade out before the image's edge: 48 * 3 = 144, so a
    // circle of 300 gets a side of 588.
    const int margin = qCeil(circleBlurSigma * 3);
    const int side = diameter + 2 * margin;
    QImage image(qCeil(side * softScale), qCeil(side * softScale),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(softScale, softScale);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::argb(argb));
        painter.drawEllipse(QRectF(margin, margin, diameter, diameter));
    }
    return {blurredImage(std::move(image), circleBlurSigma * 2 * softScale), margin, side};
}

const Glow& skyGlow() {
    static const Glow glow = blurredCircle(300, colors::backgroundSky);
    return glow;
}
const Glow& violetGlow() {
    static const Glow glow = blurredCircle(310, colors::backgroundViolet);
    return glow;
}
const Glow& blueGlow() {
    static const Glow glow = blurredCircle(350, colors::backgroundBlue);
    return glow;
}

void drawGlow(QPainter& painter, const Glow& glow, QPoint boxTopLeft) {
    const QPoint origin = boxTopLeft - QPoint(glow.margin, glow.margin);
    painter.drawImage(QRect(origin, QSize(glow.side, glow.side)), glow.image);
}

} // namespace

LiquidGlassBackground::LiquidGlassBackground(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_child(child) {
    // Qt then clears nothing before a paint, so paintEvent must cover every pixel, which its
    // gradient does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void LiquidGlassBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, colors::argb(colors::backgroundStart));
    gradient.setColorAt(0.5, colors::argb(colors::backgroundMiddle));
    gradient.setColorAt(1, colors::argb(colors::backgroundEnd));
    painter.fillRect(rect(), gradient);
    drawGlow(painter, skyGlow(), QPoint(-90, -110));
    // The box has the circle's own diameter, without the margin: its left edge at width() - 190
    // lets it run 120 past the right side.
    drawGlow(painter, violetGlow(), QPoint(width() + 120 - 310, 120));
    drawGlow(painter, blueGlow(), QPoint(120, height() + 160 - 350));
}

} // namespace velmora::app
