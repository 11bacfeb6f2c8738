#include "tests/support/layout_settles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMetaEnum>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace velmora::test {

namespace {

// A window settles within a few passes that move it, however slow each one is: about one for each
// level a layout request travels up and for each reply drawn anew (a registry of 3,000 schools
// takes seven). Far more of them before two quiet passes in a row is a layout that moves forever;
// every wait that does not end has at most one quiet pass between two moving ones, so this bounds
// the passes of the whole wait.
constexpr int kMovingPassesOfALayoutThatNeverSettles = 1000;
// How many of the widgets that moved most a failure names.
constexpr int kNamedWidgets = 5;

// Counts the events that change or will change what window's widgets look like where, and which
// widget had which of them how often.
class LayoutEvents : public QObject {
public:
    explicit LayoutEvents(QWidget* window)
        : m_window(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LayoutEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    int count = 0;

    // The widgets that moved most, with what moved them, most first.
    std::string mostMoved() const {
        std::vector<std::pair<Seen, int>> tally(m_tally.keyValueBegin(), m_tally.keyValueEnd());
        std::sort(tally.begin(), tally.end(),
                  [](const auto& a, const auto& b) { return a.second > b.second; });
        std::string text;
        const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
        for (size_t i = 0; i < tally.size() && i < size_t(kNamedWidgets); ++i) {
            const auto& [seen, times] = tally[i];
            const QPointer<QObject> widget = m_widgets.value(seen.first);
            text += "\n  " + (widget ? describe(widget) : std::string("a widget since deleted")) +
                    ": " + types.valueToKey(seen.second) + " in " + std::to_string(times) +
                    " passes";
        }
        return text;
    }

    // Ends the pass: what it counted goes into the tally of the widgets.
    void endPass() {
        for (const Seen& seen : std::as_const(m_pass))
            ++m_tally[seen];
        m_pass.clear();
        count = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::MetaCall:
            if (inWindow(watched)) {
                ++count;
                m_pass.insert({watched, int(event->type())});
                m_widgets.insert(watched, watched);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    using Seen = std::pair<const QObject*, int>;

    bool inWindow(QObject* watched) const {
        if (!m_window || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        return widget == m_window || m_window->isAncestorOf(widget);
    }

    // Its class, its name and text where it has them, and the classes of the few it sits in.
    static std::string describe(const QObject* widget) {
        std::string text = widget->metaObject()->className();
        for (const QString& name :
             {widget->objectName(), static_cast<const QWidget*>(widget)->accessibleName(),
              widget->property("text").toString()})
            if (!name.isEmpty())
                text += " \"" + name.left(60).toStdString() + "\"";
        int levels = 0;
        for (const QObject* up = widget->parent(); up && levels < 4; up = up->parent(), ++levels)
            text += std::string(" in ") + up->metaObject()->className();
        return text;
    }

    QPointer<QWidget> m_window;
    QSet<Seen> m_pass;
    QHash<Seen, int> m_tally;
    QHash<const QObject*, QPointer<QObject>> m_widgets;
};

} // namespace

testing::AssertionResult layoutSettles(QWidget* window) {
    LayoutEvents events(window);
    int quietPasses = 0;
    int movingPasses = 0;
    while (quietPasses < 2) {
        if (movingPasses == kMovingPassesOfALayoutThatNeverSettles)
            return testing::AssertionFailure()
                   << "the layout never settled: it moved in " << movingPasses
                   << " passes, with never two quiet ones in a row; most moved:"
                   << events.mostMoved();
        QCoreApplication::processEvents();
        quietPasses = events.count == 0 ? quietPasses + 1 : 0;
        movingPasses += events.count == 0 ? 0 : 1;
        events.endPass();
    }
    return testing::AssertionSuccess();
}

} // namespace velmora::test
