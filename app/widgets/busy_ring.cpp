#include "app/widgets/busy_ring.h"

#include <QPainter>
#include <QPen>
#include <QTimer>

namespace velmora::app {

namespace {

constexpr int kSize = 20;
// A turn of the ring: a twelfth of a circle at a time, as a spinner of the platform turns.
constexpr int kStepDegrees = 30;
constexpr int kStepMs = 80;

} // namespace

BusyRing::BusyRing(QWidget* parent, theme::Tone tone)
    : QWidget(parent)
    , m_tone(tone)
    , m_turn(new QTimer(this)) {
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn->setInterval(kStepMs);
    connect(m_turn, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
}

void BusyRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::toneColour(m_tone), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(2, 2, kSize - 4, kSize - 4), -m_angle * 16, 270 * 16);
}

void BusyRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_turn->start();
}

void BusyRing::hideEvent(QHideEvent* event) {
    m_turn->stop();
    QWidget::hideEvent(event);
}

} // namespace velmora::app
