#include "tests/support/hurried_hand.h"

#include "tests/support/widget_finder.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

// The window system's way in for input; Qt exports it to its own test library, but its header is
// not installed here.
class QWindowSystemInterface {
public:
    static bool handleWheelEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                 QPoint pixelDelta, QPoint angleDelta,
                                 Qt::KeyboardModifiers modifiers, Qt::ScrollPhase phase,
                                 Qt::MouseEventSource source);
};

namespace velmora::test {

namespace {

QPoint inWindow(QWidget* widget, QPoint at) {
    return widget->mapTo(widget->window(), at);
}

} // namespace

void wheelOver(QWidget* widget, int notches) {
    const QPoint centre = widget->rect().center();
    QWindowSystemInterface::handleWheelEvent(widget->window()->windowHandle(),
                                             inWindow(widget, centre), widget->mapToGlobal(centre),
                                             QPoint(), QPoint(0, 120 * notches), Qt::NoModifier,
                                             Qt::NoScrollPhase, Qt::MouseEventNotSynthesized);
    QCoreApplication::processEvents();
}

void doubleClick(QWidget* widget) {
    QTest::mouseDClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                       inWindow(widget, clickPoint(widget)));
}

void hurriedDoubleClick(QWidget* widget, QPoint stray) {
    QWindow* window = widget->window()->windowHandle();
    const QPoint first = inWindow(widget, clickPoint(widget));
    // On the test's clock, which the test library's next input goes on from: no time passes for
    // real.
    int& clock = QTest::lastMouseTimestamp;
    for (const QPoint at : {first, first + stray}) {
        const QPointF global = window->mapToGlobal(at);
        qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, Qt::NoModifier, ++clock);
        qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, Qt::NoModifier, ++clock);
        QCoreApplication::processEvents();
    }
    clock += QTest::mouseDoubleClickInterval;
}

void clickTwice(QWidget* widget) {
    QWindow* window = widget->window()->windowHandle();
    const QPoint at = inWindow(widget, clickPoint(widget));
    // Each click moves the test's clock on past the double-click interval, and handles only the
    // events already waiting; no time passes for real.
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

} // namespace velmora::test
