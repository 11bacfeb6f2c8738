#include "app/widgets/kept_scroll.h"

#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace velmora::app {

namespace {

const QString keeperName = QStringLiteral("kept scroll place");

// Passes of the event loop in a row without a change of the range after which the content counts
// as laid out: a pass may only queue the next one's layout.
constexpr int kSettledPasses = 2;

// Takes its bar back to the value until the content settles or another hand moves the bar; a
// child of the bar, it goes with it.
class Keeper : public QObject {
public:
    Keeper(QScrollBar* bar, int value)
        : QObject(bar)
        , m_bar(bar)
        , m_value(value) {
        setObjectName(keeperName);
        connect(bar, &QScrollBar::rangeChanged, this, [this] {
            m_quietPasses = 0;
            apply();
        });
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!m_applying)
                finish();
        });
        // A timer of no interval fires once in each pass of the event loop.
        m_passes.setInterval(0);
        connect(&m_passes, &QTimer::timeout, this, [this] {
            if (++m_quietPasses >= kSettledPasses)
                finish();
        });
        m_passes.start();
        apply();
    }

    bool isDone() const { return m_done; }

    void finish() {
        if (m_done)
            return;
        m_done = true;
        m_passes.stop();
        deleteLater();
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
