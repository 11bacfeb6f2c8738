#include "tests/support/layout_settles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace velmora::test {

namespace {

// A window settles within a few passes that move it, however slow each one is: about one for each
// level a layout request travels up and for each reply drawn anew (a registry of 3,000 schools
// takes seven). Far more of them in a row is a layout that moves forever.
constexpr int kMovingPassesOfALayoutThatNeverSettles = 1000;

// Counts the events that change or will change what window's widgets look like where.
class LayoutEvents : public QObject {
public:
    explicit LayoutEvents(QWidget* window)
        : m_window(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LayoutEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::MetaCall:
            if (inWindow(watched))
                ++count;
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool inWindow(QObject* watched) const {
        if (!m_window || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        return widget == m_window || m_window->isAncestorOf(widget);
    }

    QPointer<QWidget> m_window;
};

} // namespace

bool layoutSettles(QWidget* window) {
    LayoutEvents events(window);
    int quietPasses = 0;
    int movingPasses = 0;
    while (quietPasses < 2) {
        if (movingPasses == kMovingPassesOfALayoutThatNeverSettles)
            return false;
        events.count = 0;
        QCoreApplication::processEvents();
        quietPasses = events.count == 0 ? quietPasses + 1 : 0;
        movingPasses = events.count == 0 ? 0 : movingPasses + 1;
    }
    return true;
}

} // namespace velmora::test
