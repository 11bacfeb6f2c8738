#include "tests/support/layout_settles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace velmora::test {

namespace {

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

bool layoutSettles(QWidget* window, std::chrono::milliseconds timeout) {
    LayoutEvents events(window);
    const QDeadlineTimer deadline(timeout);
    for (int quietPasses = 0; quietPasses < 2;) {
        if (deadline.hasExpired())
            return false;
        events.count = 0;
        QCoreApplication::processEvents();
        quietPasses = events.count == 0 ? quietPasses + 1 : 0;
    }
    return true;
}

} // namespace velmora::test
