#include "app/widgets/kept_scroll.h"

#include <QScrollBar>

namespace velmora::app {

namespace {

const QString keeperName = QStringLiteral("kept scroll place");

// Takes its bar back to the value until one of the ends; a child of the bar, it goes with it.
class Keeper : public QObject {
public:
    Keeper(QScrollBar* bar, int value)
        : QObject(bar)
        , m_bar(bar)
        , m_value(value) {
        setObjectName(keeperName);
        connect(bar, &QScrollBar::rangeChanged, this, [this] { apply(); });
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!m_applying)
                finish();
        });
        apply();
    }

    void finish() {
        if (m_done)
            return;
        m_done = true;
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
    bool m_applying = false;
    bool m_done = false;
};

} // namespace

void keepScrolledTo(QScrollBar* bar, int value) {
    for (QObject* earlier : bar->findChildren<QObject*>(keeperName, Qt::FindDirectChildrenOnly))
        static_cast<Keeper*>(earlier)->finish();
    new Keeper(bar, value);
}

} // namespace velmora::app
