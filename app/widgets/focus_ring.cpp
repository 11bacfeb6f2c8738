/*
 * Shows a focus outline by laying a transparent child over a widget and following that widget's
 * events. The filter shows, hides and resizes the child, and paintEvent strokes the outline.
 */
#include "app/widgets/focus_ring.h"

#include "app/theme/app_colors.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace velmora::app {

namespace {

// The ring: a child of the widget over all it holds, shown while the widget has the focus.
class FocusRing : public QWidget {
public:
    FocusRing(QWidget* widget, int radius)
        : QWidget(widget)
        , m_radius(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            setGeometry(widget->rect());
            // Children added to the widget since the last time would otherwise cover the ring.
            raise();
            show();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        case QEvent::Resize:
            setGeometry(widget->rect());
            break;
        default:
            break;
        }
        // The base filter answers false, so the widget still handles its own focus and resize
        // events.
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath ring;
        // The pen is 2 wide and centred on the path, so insetting by 1 keeps the whole stroke
        // inside: at the left edge it covers 0 to 2.
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_radius, m_radius);
        painter.setPen(QPen(colors::argb(colors::focusRing), 2));
        painter.drawPath(ring);
    }

private:
    int m_radius;
};

} // namespace

void drawFocusRing(QWidget* widget, int radius) {
    // Owned by widget as its child, so it is deleted with it.
    new FocusRing(widget, radius);
}

} // namespace velmora::app
