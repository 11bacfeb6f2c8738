#include "tests/support/hurried_hand.h"

#include "tests/support/wait_until.h"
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

// Where a user clicks widget, in its window, once a click there reaches it. A widget may be drawn
// before the layouts around it have settled (a parent not yet grown to hold it), and a click at
// its place then reaches what lies under it instead; a person clicks what stands there.
QPoint reachablePoint(QWidget* widget) {
    QWidget* window = widget->window();
    waitUntil([&] {
        QWidget* reached = window->childAt(inWindow(widget, clickPoint(widget)));
        return reached == widget || widget->isAncestorOf(reached);
    });
    return inWindow(widget, clickPoint(widget));
}

} // namespace

void wheelOver(QWidget* widget, int notches) {
    wheelAt(widget->window(), inWindow(widget, widget->rect().center()), notches);
}

void wheelAt(QWidget* window, QPoint point, int notches) {
    QWindowSystemInterface::handleWheelEvent(
        window->windowHandle(), point, window->mapToGlobal(point), QPoint(),
        QPoint(0, 120 * notches), Qt::NoModifier, Qt::NoScrollPhase, Qt::MouseEventNotSynthesized);
    QCoreApplication::processEvents();
}

void clickWhereItStands(QWidget* widget) {
    QWindow* window = widget->window()->windowHandle();
    const QPoint at = reachablePoint(widget);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    // The next click is one of its own, not the second of a double click.
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}

void doubleClick(QWidget* widget) {
    QTest::mouseDClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                       reachablePoint(widget));
}

void hurriedDoubleClick(QWidget* widget, QPoint stray) {
    QWindow* window = widget->window()->windowHandle();
    const QPoint first = reachablePoint(widget);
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
    const QPoint at = reachablePoint(widget);
    // Each click moves the test's clock on past the double-click interval, and handles only the
    // events already waiting; no time passes for real.
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

} // namespace velmora::test
