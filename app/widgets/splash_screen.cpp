/*
 * Paints an animated start-up page and reports when its time is up. One linear animation drives
 * m_progress from 0 to 1, and each visual effect is a pure function of that value, so painting
 * needs no other animation state. A separate timer, started together with the animation, decides
 * when the callback runs. Both start in the constructor, so time counts from construction and not
 * from when the widget is first shown.
 */
#include "app/widgets/splash_screen.h"

#include "app/theme/app_colors.h"
#include "app/widgets/soft_shadow.h"
#include "app/widgets/velmora_logo.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace velmora::app {

namespace {

constexpr qreal iconBox = 230;
constexpr qreal iconRadius = 42;
constexpr qreal taglineGap = 18;
constexpr qreal wordmarkBottom = 34;

// The segment starts at (0, 0) and ends at (1, 1), so only the two control points are given.
QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

// The curve applied over the part [begin, end] of the progress; 0 before it, 1 after.
qreal interval(qreal p, qreal begin, qreal end, const QEasingCurve& curve) {
    if (p <= begin)
        return 0;
    if (p >= end)
        return 1;
    // Rescales p to the part's own 0 to 1: for the part 0.05 to 0.68, p = 0.365 gives 0.315 / 0.63
    // = 0.5.
    return curve.valueForProgress((p - begin) / (end - begin));
}

const QEasingCurve& easeOut() {
    static const QEasingCurve curve = cubic(0.0, 0.0, 0.58, 1.0);
    return curve;
}
const QEasingCurve& easeOutBack() {
    // The second control point lies above 1, so the curve overshoots its end value and settles
    // back.
    static const QEasingCurve curve = cubic(0.175, 0.885, 0.32, 1.275);
    return curve;
}
const QEasingCurve& easeOutCubic() {
    static const QEasingCurve curve = cubic(0.215, 0.61, 0.355, 1.0);
    return curve;
}

QFont sizedFont(const QFont& base, qreal pixels, QFont::Weight weight, qreal spacing) {
    QFont font = base;
    // Pixel sizes are whole numbers, so 13.5 becomes 14.
    font.setPixelSize(qRound(pixels));
    font.setWeight(weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

} // namespace

VelmoraSplashScreen::VelmoraSplashScreen(std::function<void()> onFinished, QWidget* parent)
    : QWidget(parent)
    , m_onFinished(std::move(onFinished))
    , m_animation(new QVariantAnimation(this))
    , m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("velmoraSplash"));
    // Qt won't clear the background before painting, so paintEvent() must cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(animationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(finishMs);
    // Jumping to the end emits valueChanged, so m_progress is already 1 when the callback runs.
    connect(m_timer, &QTimer::timeout, this, [this] {
        // A busy machine may drop animation frames; the splash still ends fully drawn.
        if (m_animation->state() != QAbstractAnimation::Stopped)
            m_animation->setCurrentTime(m_animation->duration());
        if (m_onFinished)
            m_onFinished();
    });
    m_animation->start();
    m_timer->start();
}

VelmoraSplashScreen::~VelmoraSplashScreen() {
    // The timer and animation are children, deleted only later by the base destructor; stopping
    // them here keeps their handlers from running on a half-destroyed splash.
    m_timer->stop();
    m_animation->stop();
}

bool VelmoraSplashScreen::animationFinished() const {
    // A stopped animation may have been halted midway, so the progress is checked as well.
    return m_animation->state() == QAbstractAnimation::Stopped && m_progress >= 1.0;
}

qreal VelmoraSplashScreen::fade(qreal p) {
    return interval(p, 0, 0.55, easeOut());
}
qreal VelmoraSplashScreen::scale(qreal p) {
    // Grows from 0.78 to 1, passing slightly above 1 on the way because of the overshooting curve.
    return 0.78 + 0.22 * interval(p, 0, 0.62, easeOutBack());
}
qreal VelmoraSplashScreen::logoSlide(qreal p) {
    // An offset in pixels below the final position: 18 until p = 0.05, then down to 0 at 0.68.
    return 18 * (1 - interval(p, 0.05, 0.68, easeOutCubic()));
}
qreal VelmoraSplashScreen::wordmarkFade(qreal p) {
    // Starts at 0.38 of 350 ms, about 133 ms in, when the icon is already largely visible.
    return interval(p, 0.38, 0.82, easeOut());
}

void VelmoraSplashScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    painter.fillRect(rect(), colors::argb(colors::splashPage));
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, colors::argb(colors::splashStart));
    gradient.setColorAt(0.5, colors::argb(colors::splashMiddle));
    gradient.setColorAt(1, colors::argb(colors::splashEnd));
    painter.fillRect(rect(), gradient);

    const qreal p = m_progress;
    const QFont tagline = sizedFont(font(), 13.5, QFont::Medium, 0.15);
    const QString taglineText = QStringLiteral("Smarter Learning. Brighter Futures.");
    const qreal taglineHeight = QFontMetricsF(tagline).height();
    const qreal columnHeight = iconBox + taglineGap + taglineHeight;
    const QPointF centre = QRectF(rect()).center();

    painter.save();
    // With the origin at the centre, scaling works around it; translating first keeps the slide in
    // unscaled pixels.
    painter.translate(centre.x(), centre.y() + logoSlide(p));
    painter.scale(scale(p), scale(p));
    painter.setOpacity(fade(p));
    // Icon, gap and tagline are centred as one column, so the icon sits above the middle.
    const QRectF icon(-iconBox / 2, -columnHeight / 2, iconBox, iconBox);
    constexpr qreal shadowSpread = 3;
    constexpr qreal shadowBlur = 42;
    const QRectF shadowBox =
        icon.adjusted(-shadowSpread, -shadowSpread, shadowSpread, shadowSpread);
    // Blurred once, on the first paint, and kept: its size, radius and blur are constants. The box
    // is 230 + 2 × 3 = 236 wide, and 320 with the blur margins.
    static const QImage shadow = roundedShadow(shadowBox.size().toSize(), iconRadius + shadowSpread,
                                               colors::argb(colors::splashShadow), shadowBlur);
    painter.drawImage(shadowRect(shadowBox.translated(0, 18), shadowBlur), shadow);
    QPainterPath clip;
    clip.addRoundedRect(icon, iconRadius, iconRadius);
    // The inner save and restore limit the clip to the icon; the tagline below would otherwise be
    // cut away.
    painter.save();
    painter.setClipPath(clip);
    painter.drawPixmap(icon, QPixmap(VelmoraLogo::iconPath()), QRectF());
    painter.restore();
    // setOpacity() replaces the earlier value, so the two fades are multiplied by hand.
    painter.setOpacity(fade(p) * wordmarkFade(p));
    painter.setFont(tagline);
    painter.setPen(colors::argb(colors::splashTagline));
    painter.drawText(QRectF(-width() / 2.0, icon.bottom() + taglineGap, width(), taglineHeight),
                     Qt::AlignHCenter | Qt::AlignTop, taglineText);
    // Back in plain widget coordinates, so the wordmark neither slides nor scales with the icon.
    painter.restore();

    const QFont wordmark = sizedFont(font(), 10, QFont::Bold, 3.2);
    const qreal wordmarkHeight = QFontMetricsF(wordmark).height();
    painter.setOpacity(wordmarkFade(p));
    painter.setFont(wordmark);
    painter.setPen(colors::argb(colors::splashWordmark));
    painter.drawText(QRectF(0, height() - wordmarkBottom - wordmarkHeight, width(), wordmarkHeight),
                     Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("VELMORA"));
}

} // namespace velmora::app
