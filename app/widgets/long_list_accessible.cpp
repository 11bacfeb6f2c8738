/*
 * Answers a screen reader about a LongList through three kinds of interface: one for the list, one
 * for a row that has a widget, and one for a row that has none. The factory makes the first two
 * when Qt asks for an object's interface. The list's interface makes the third itself in child()
 * and keeps its id until the list's generation changes or the interface is destroyed. Rows are
 * addressed by index, and the list is asked afresh for its count, widgets and names.
 */
#include "app/widgets/long_list_accessible.h"

#include "app/widgets/long_list.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace velmora::app {

namespace {

// Looks exactly one parent up, so a control nested inside a row yields null here and is never
// taken for a row.
LongList* listOf(const QObject* object) {
    return object ? qobject_cast<LongList*>(object->parent()) : nullptr;
}

// A built row: the widget's own interface, with its controls, as a named item of the list.
class BuiltRowAccessible : public QAccessibleWidget {
public:
    explicit BuiltRowAccessible(QWidget* row)
        : QAccessibleWidget(row, QAccessible::ListItem) {}

    // The index is searched for on each call, so the name follows the widget if the list puts it
    // at another index. Other kinds of text, and a widget the list no longer holds as a row, get
    // QAccessibleWidget's answer.
    QString text(QAccessible::Text kind) const override {
        LongList* list = listOf(widget());
        if (kind != QAccessible::Name || !list)
            return QAccessibleWidget::text(kind);
        for (int index = 0; index < list->count(); ++index) {
            if (list->rowWidget(index) == widget())
                return list->rowName(index);
        }
        return QAccessibleWidget::text(kind);
    }
};

// A row out of reach, not built: an item that stands where the row will stand, named by it.
class RowOutOfReach : public QAccessibleInterface {
public:
    RowOutOfReach(LongList* list, int index)
        : m_list(list)
        , m_index(index)
        , m_generation(list->generation()) {}

    // An index means something only in the generation it was taken in: an item for row 5 made in
    // generation 2 is invalid in generation 3, even if there is still a row 5.
    bool isValid() const override {
        return m_list && m_list->generation() == m_generation && m_index < m_list->count();
    }
    // With no QObject behind it, Qt cannot find this item through an object: child() registers it
    // by hand, and indexOfChild() knows it by its type.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && isValid() ? m_list->rowName(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Accessibility wants screen coordinates: a row at (0, 900) in a list whose corner is at (100,
    // 50) on the screen is reported at (100, 950), its size unchanged.
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect place = m_list->rowRect(m_index);
        return {m_list->mapToGlobal(place.topLeft()), place.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = true;
        state.offscreen = true;
        return state;
    }
    int index() const { return m_index; }

private:
    QPointer<LongList> m_list;
    int m_index;
    quint64 m_generation;
};

// The list: every row its child, in list order; the text standing in for no rows its only child.
class LongListAccessible : public QAccessibleWidget {
public:
    explicit LongListAccessible(LongList* list)
        : QAccessibleWidget(list, QAccessible::List) {}

    // Registered interfaces belong to Qt's cache and have no object whose end would remove them,
    // so they must be deleted by id here.
    ~LongListAccessible() override { forgetRowsOutOfReach(); }

    // Must agree with child(): 200 rows with 12 built count as 200, and no rows with the empty
    // text shown count as 1.
    int childCount() const override {
        const LongList* shown = list();
        return shown->count() > 0 ? shown->count() : (shown->emptyShown() ? 1 : 0);
    }

    QAccessibleInterface* child(int index) const override {
        LongList* shown = list();
        if (shown->count() == 0)
            return index == 0 && shown->emptyShown()
                       ? QAccessible::queryAccessibleInterface(shown->emptyShown())
                       : nullptr;
        if (index < 0 || index >= shown->count())
            return nullptr;
        // A built row goes first, so an item still held from before the row was built is not
        // handed out again.
        if (QWidget* row = shown->rowWidget(index))
            return QAccessible::queryAccessibleInterface(row);
        // Ids from an earlier generation are dropped before the lookup; otherwise a known index
        // would return an item whose isValid() is already false.
        if (m_generation != shown->generation()) {
            forgetRowsOutOfReach();
            m_generation = shown->generation();
        }
        const auto known = m_outOfReach.constFind(index);
        if (known != m_outOfReach.constEnd())
            return QAccessible::accessibleInterface(*known);
        auto* item = new RowOutOfReach(shown, index);
        // Registering hands the item to Qt's cache; keeping the id gives later calls for this row
        // the same interface.
        m_outOfReach.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        LongList* shown = list();
        if (child->object() && shown->count() == 0)
            return child->object() == shown->emptyShown() ? 0 : -1;
        // An item made before the rows changed, or one that belongs to another list, is no child
        // of this one and gives -1.
        if (const auto* item = dynamic_cast<const RowOutOfReach*>(child))
            return item->isValid() && child->parent() == this ? item->index() : -1;
        for (int index = 0; index < shown->count(); ++index) {
            if (child->object() && shown->rowWidget(index) == child->object())
                return index;
        }
        return -1;
    }

    // The point comes in screen coordinates and is mapped into the list to compare with row
    // geometry. Only visible built rows can be hit.
    QAccessibleInterface* childAt(int x, int y) const override {
        LongList* shown = list();
        const QPoint point = shown->mapFromGlobal(QPoint(x, y));
        for (int index = 0; index < shown->count(); ++index) {
            QWidget* row = shown->rowWidget(index);
            if (row && row->isVisible() && row->geometry().contains(point))
                return QAccessible::queryAccessibleInterface(row);
        }
        return nullptr;
    }

private:
    LongList* list() const { return static_cast<LongList*>(widget()); }

    void forgetRowsOutOfReach() const {
        for (const QAccessible::Id id : std::as_const(m_outOfReach))
            QAccessible::deleteAccessibleInterface(id);
        m_outOfReach.clear();
    }

    // Keyed by row index. Mutable because child(), which Qt declares const, fills it.
    mutable QHash<int, QAccessible::Id> m_outOfReach;
    mutable quint64 m_generation = 0;
};

// Returning null leaves the object to Qt's other interfaces, as for a child of the list that is
// not one of its rows.
QAccessibleInterface* longListInterfaces(const QString&, QObject* object) {
    if (auto* list = qobject_cast<LongList*>(object))
        return new LongListAccessible(list);
    // The widget test comes first because the cast to QWidget below is unchecked.
    LongList* list = object && object->isWidgetType() ? listOf(object) : nullptr;
    if (!list)
        return nullptr;
    for (int index = 0; index < list->count(); ++index) {
        if (list->rowWidget(index) == object)
            return new BuiltRowAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

void installLongListAccessibility() {
    // The initialiser runs on the first call alone, so later calls add no second factory.
    static const bool installed = [] {
        QAccessible::installFactory(longListInterfaces);
        return true;
    }();
    Q_UNUSED(installed);
}

void rowsChangedForScreenReaders(QWidget* list) {
    if (!QAccessible::isActive())
        return;
    // This only announces the change; items held for the old rows are dropped at the next child()
    // call that finds a new generation.
    QAccessibleEvent changed(list, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&changed);
}

} // namespace velmora::app
