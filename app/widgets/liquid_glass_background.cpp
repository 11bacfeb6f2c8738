#include "widgets/liquid_glass_background.h"

#include "core/theme/app_colors.h"
#include "widgets/soft_shadow.h"

#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

constexpr qreal circleBlurSigma = 48;

// A circle of the given diameter and colour, blurred; the image has a margin on every side.
struct Glow {
    QImage image;
    int margin = 0;
};

Glow blurredCircle(int diameter, quint32 argb) {
    const int margin = qCeil(circleBlurSigma * 3);
    QImage image(diameter + 2 * margin, diameter + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::argb(argb));
        painter.drawEllipse(QRectF(margin, margin, diameter, diameter));
    }
    return {blurredImage(std::move(image), circleBlurSigma * 2), margin};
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
    painter.drawImage(boxTopLeft - QPoint(glow.margin, glow.margin), glow.image);
}

} // namespace

LiquidGlassBackground::LiquidGlassBackground(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_child(child) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void LiquidGlassBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, colors::argb(colors::backgroundStart));
    gradient.setColorAt(0.5, colors::argb(colors::backgroundMiddle));
    gradient.setColorAt(1, colors::argb(colors::backgroundEnd));
    painter.fillRect(rect(), gradient);
    drawGlow(painter, skyGlow(), QPoint(-90, -110));
    drawGlow(painter, violetGlow(), QPoint(width() + 120 - 310, 120));
    drawGlow(painter, blueGlow(), QPoint(120, height() + 160 - 350));
}

} // namespace velmora::app
