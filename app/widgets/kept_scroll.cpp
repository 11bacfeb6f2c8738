#include "app/widgets/kept_scroll.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace velmora::app {

namespace {

const QString keeperName = QStringLiteral("kept scroll place");

// Passes of the event loop in a row without a change of the range after which the content counts
// as laid out: a pass may only queue the next one's layout.
constexpr int kSettledPasses = 2;

// Whether event is the user's own doing: a press, a key or the wheel.
bool isUsersHand(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

// Takes its bar back to the value until another hand moves the bar or the user does anything in
// the bar's window, or else until the content has settled with the bar at the value; a child of
// the bar, it goes with it. Content that settles shorter than the value is waited for: the rest of
// it may still be on its way (a card that reads its own rows once the page has loaded).
class Keeper : public QObject {
public:
    Keeper(QScrollBar* bar, int value)
        : QObject(bar)
        , m_bar(bar)
        , m_value(value) {
        setObjectName(keeperName);
        connect(bar, &QScrollBar::rangeChanged, this, [this] {
            m_quietPasses = 0;
            m_passes.start();
            apply();
        });
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!m_applying)
                finish();
        });
        // A timer of no interval fires once in each pass of the event loop.
        m_passes.setInterval(0);
        connect(&m_passes, &QTimer::timeout, this, [this] {
            if (++m_quietPasses < kSettledPasses)
                return;
            m_passes.stop();
            if (m_bar->value() == m_value)
                finish();
        });
        m_passes.start();
        qApp->installEventFilter(this);
        apply();
    }

    bool isDone() const { return m_done; }

    void finish() {
        if (m_done)
            return;
        m_done = true;
        m_passes.stop();
        qApp->removeEventFilter(this);
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (isUsersHand(event) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_bar->window())
            finish();
        return false;
    }

private:
    void apply() {
        if (m_done)
            return;
        m_applying = true;
        m_bar->setValue(m_value);
        m_applying = false;
    }

    QScrollBar* m_bar;
    int m_value;
    QTimer m_passes;
    int m_quietPasses = 0;
    bool m_applying = false;
    bool m_done = false;
};

bool isKept(QScrollBar* bar) {
    const QList<QObject*> keepers =
        bar->findChildren<QObject*>(keeperName, Qt::FindDirectChildrenOnly);
    return std::any_of(keepers.begin(), keepers.end(),
                       [](QObject* keeper) { return !static_cast<Keeper*>(keeper)->isDone(); });
}

} // namespace

void keepPlaceThroughRedraws(QScrollBar* bar) {
    // The bar tells of its new range before it cuts its value to it.
    QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int maximum) {
        if (bar->value() > maximum && !isKept(bar))
            keepScrolledTo(bar, bar->value());
    });
}

void keepScrolledTo(QScrollBar* bar, int value) {
    for (QObject* earlier : bar->findChildren<QObject*>(keeperName, Qt::FindDirectChildrenOnly))
        static_cast<Keeper*>(earlier)->finish();
    new Keeper(bar, value);
}

} // namespace velmora::app
