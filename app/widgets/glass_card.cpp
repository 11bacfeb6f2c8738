#include "app/widgets/glass_card.h"

#include "app/theme/app_colors.h"
#include "app/widgets/soft_shadow.h"

#include <QCache>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

namespace {
constexpr qreal shadowBlur = 26;
constexpr qreal borderWidth = 1.05;

// The looks of the cards drawn lately, in bands of a card's height, by size and state. The cards
// of a list share a few sizes, so that each is drawn by one image instead of its shadow scaled up,
// its fills and its lines; a card as tall as a list is drawn by the bands in sight, kept while it
// scrolls.
struct Look {
    QSize size;
    qreal scale;
    QRgb tint;
    int ink; // 0 none, 1 hovered, 2 pressed
    int top; // of the band
    bool operator==(const Look&) const = default;
};

size_t qHash(const Look& look, size_t seed = 0) {
    return qHashMulti(seed, look.size.width(), look.size.height(), look.scale, look.tint, look.ink,
                      look.top);
}

constexpr int kBand = 256;

QCache<Look, QImage>& lately() {
    static QCache<Look, QImage> looks(8 * 1024); // in KB
    return looks;
}
} // namespace

GlassCard::GlassCard(QWidget* child, GlassCardOptions options, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_options(std::move(options))
    , m_tint(m_options.tint.value_or(colors::argb(colors::glassTint))) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargins() + m_options.padding.value_or(QMargins()));
    if (child)
        layout->addWidget(child);
    if (m_options.interactive)
        setCursor(Qt::PointingHandCursor);
}

void GlassCard::setChild(QWidget* child) {
    m_child = child;
    layout()->addWidget(child);
}

QRectF GlassCard::cardRect() const {
    return QRectF(rect()).marginsRemoved(QMarginsF(shadowMargins()));
}

void GlassCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_shadow = QImage();
}

void GlassCard::paintEvent(QPaintEvent* event) {
    const QRectF box = cardRect();
    if (box.width() <= 0 || box.height() <= 0)
        return;
    QPainter painter(this);
    const qreal scale = devicePixelRatioF();
    const int ink = m_pressed ? 2 : m_hovered ? 1 : 0;
    const QRect exposed = event->rect() & rect();
    for (int top = exposed.top() / kBand * kBand; top <= exposed.bottom(); top += kBand) {
        const QRect band(0, top, width(), std::min(kBand, height() - top));
        const Look key{size(), scale, m_tint.rgba(), ink, top};
        const QImage* kept = lately().object(key);
        if (!kept) {
            auto* look = new QImage((QSizeF(band.size()) * scale).toSize(),
                                    QImage::Format_ARGB32_Premultiplied);
            look->setDevicePixelRatio(scale);
            look->fill(Qt::transparent);
            {
                QPainter onLook(look);
                onLook.translate(0, -top);
                drawLook(onLook);
            }
            painter.drawImage(QRectF(band), *look);
            lately().insert(key, look, int(look->sizeInBytes() / 1024));
            continue;
        }
        painter.drawImage(QRectF(band), *kept);
    }
    // A card drawn in one band needs its shadow no more.
    if (height() <= kBand)
        m_shadow = QImage();
}

void GlassCard::drawLook(QPainter& painter) {
    const QRectF box = cardRect();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A card as tall as a long list would blur an image as tall: its shadow is made for a box no
    // taller than its corners and their blur need, and its middle stretched to the card's height.
    const qreal tallest = 2 * (radius + 2 * shadowBlur) + 2;
    const qreal shadowHeight = std::min(box.height(), tallest);
    if (m_shadow.isNull())
        m_shadow = roundedShadow(QSizeF(box.width(), shadowHeight).toSize(), radius,
                                 colors::argb(colors::glassShadow), shadowBlur);
    const QRectF target = shadowRect(box.translated(0, 10), shadowBlur);
    if (box.height() <= tallest) {
        painter.drawImage(target, m_shadow);
    } else {
        const qreal scale = m_shadow.height() / (shadowHeight + 2 * shadowBlur);
        const qreal end = shadowBlur + shadowHeight / 2 - 1; // the top and the bottom part
        const qreal width = m_shadow.width();
        painter.drawImage(QRectF(target.left(), target.top(), target.width(), end), m_shadow,
                          QRectF(0, 0, width, end * scale));
        painter.drawImage(
            QRectF(target.left(), target.top() + end, target.width(), target.height() - 2 * end),
            m_shadow, QRectF(0, end * scale, width, 2 * scale));
        painter.drawImage(QRectF(target.left(), target.bottom() - end, target.width(), end),
                          m_shadow, QRectF(0, m_shadow.height() - end * scale, width, end * scale));
    }

    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    // The upper glow: a thin light line just above the top edge.
    painter.setPen(QPen(colors::argb(colors::glassHighlight), 2));
    painter.drawPath(path.translated(0, -1));
    painter.setPen(Qt::NoPen);
    painter.fillPath(path, m_tint);
    // A faint sheen from the top stands in for the frosted backdrop.
    QLinearGradient sheen(box.topLeft(), box.bottomLeft());
    sheen.setColorAt(0, colors::argb(colors::glassSheen));
    sheen.setColorAt(1, Qt::transparent);
    painter.fillPath(path, sheen);
    if (m_pressed)
        painter.fillPath(path, colors::argb(colors::glassPressed));
    else if (m_hovered)
        painter.fillPath(path, colors::argb(colors::glassHover));
    const qreal inset = borderWidth / 2;
    painter.setPen(QPen(colors::argb(colors::glassBorder), borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
}

void GlassCard::mousePressEvent(QMouseEvent* event) {
    if (!m_options.interactive || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    update();
}

void GlassCard::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_options.interactive || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    update();
    if (cardRect().contains(event->position()) && m_options.onTap)
        m_options.onTap();
}

void GlassCard::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (m_options.interactive) {
        m_hovered = true;
        update();
    }
}

void GlassCard::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

} // namespace velmora::app
