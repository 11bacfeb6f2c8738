#pragma once

#include <QEasingCurve>
#include <QWidget>
#include <functional>

class QTimer;
class QVariantAnimation;

namespace velmora::app {

// The start-up splash: the icon rises and fades in over 350 ms; 450 ms after start onFinished
// runs once (never when the splash is destroyed earlier).
class VelmoraSplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 350;
    static constexpr int finishMs = 450;

    explicit VelmoraSplashScreen(std::function<void()> onFinished, QWidget* parent = nullptr);
    ~VelmoraSplashScreen() override;

    qreal progress() const { return m_progress; }
    bool animationFinished() const;

    // The four curves at progress p (0 to 1).
    static qreal fade(qreal p);
    static qreal scale(qreal p);
    static qreal logoSlide(qreal p);
    static qreal wordmarkFade(qreal p);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onFinished;
    QVariantAnimation* m_animation;
    QTimer* m_timer;
    qreal m_progress = 0;
};

} // namespace velmora::app
