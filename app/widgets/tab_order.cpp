#include "app/widgets/tab_order.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QHash>
#include <QLayout>
#include <QList>
#include <QSet>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <tuple>

namespace velmora::app {

namespace {

bool isOrHolds(const QWidget* holder, const QWidget* widget) {
    return widget == holder || holder->isAncestorOf(widget);
}

// Whether widget stands inside a compound control of part (a spin box and its text field), whose
// parts Qt keeps in order with it.
bool insideACompound(const QWidget* widget, const QWidget* part) {
    for (const QWidget* up = widget->parentWidget(); up && isOrHolds(part, up);
         up = up->parentWidget()) {
        if (up->focusProxy() && up->isAncestorOf(up->focusProxy()))
            return true;
    }
    return false;
}

bool isTabStop(const QWidget* widget) {
    return widget->focusPolicy() & Qt::TabFocus;
}

// A control whose parts take the focus in its place (a spin box and its text field): Qt keeps
// the parts in order with it.
bool isCompound(const QWidget* widget) {
    return widget->focusProxy() && widget->isAncestorOf(widget->focusProxy());
}

// The items of layout in the order a reader meets them: a box's from its start, a grid's and a
// form's row by row, any other's in its own order.
QList<QLayoutItem*> itemsInReadingOrder(QLayout* layout) {
    QList<std::tuple<int, int, QLayoutItem*>> placed;
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem* item = layout->itemAt(index);
        int row = index;
        int column = 0;
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(index, &row, &role);
            column = static_cast<int>(role);
        } else if (auto* box = qobject_cast<QBoxLayout*>(layout);
                   box && (box->direction() == QBoxLayout::RightToLeft ||
                           box->direction() == QBoxLayout::BottomToTop)) {
            row = layout->count() - index;
        }
        placed.append({row, column, item});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& one, const auto& other) {
        return std::tie(std::get<0>(one), std::get<1>(one)) <
               std::tie(std::get<0>(other), std::get<1>(other));
    });
    QList<QLayoutItem*> items;
    for (const auto& one : std::as_const(placed))
        items.append(std::get<2>(one));
    return items;
}

// Goes down root as a reader does, listing the controls Tab may reach.
class ReadingOrder {
public:
    explicit ReadingOrder(QWidget* root) {
        // Where each control stands in the window's order of Tab now.
        QWidget* window = root->window();
        int place = 0;
        for (QWidget* widget = window->nextInFocusChain(); widget != window;
             widget = widget->nextInFocusChain())
            m_placeInChain.insert(widget, place++);
        visit(root, true);
    }

    const QList<QWidget*>& controls() const { return m_controls; }

private:
    void visit(QWidget* widget, bool root = false) {
        // What stands in a window of its own (a drop-down's list) is not reached by Tab from here.
        if (m_visited.contains(widget) || (!root && widget->isWindow()))
            return;
        m_visited.insert(widget);
        if (isTabStop(widget) && m_placeInChain.contains(widget))
            m_controls.append(widget);
        if (isCompound(widget))
            return;
        if (QLayout* layout = widget->layout())
            visit(layout);
        // What the layouts do not place, in the order it has (a list places its rows by hand).
        QList<std::pair<int, QWidget*>> others;
        for (QObject* child : widget->children()) {
            auto* held = qobject_cast<QWidget*>(child);
            if (!held || m_visited.contains(held) || held->isWindow())
                continue;
            const int first = firstPlaceIn(held);
            if (first != INT_MAX)
                others.append({first, held});
        }
        std::stable_sort(others.begin(), others.end(), [](const auto& one, const auto& other) {
            return one.first < other.first;
        });
        for (const auto& [first, held] : std::as_const(others))
            visit(held);
    }

    void visit(QLayout* layout) {
        for (QLayoutItem* item : itemsInReadingOrder(layout)) {
            if (QWidget* widget = item->widget())
                visit(widget);
            else if (QLayout* inner = item->layout())
                visit(inner);
        }
    }

    // The first place in the order of Tab of a control in widget; INT_MAX when it holds none.
    int firstPlaceIn(QWidget* widget) const {
        int first = isTabStop(widget) ? m_placeInChain.value(widget, INT_MAX) : INT_MAX;
        for (QWidget* held : widget->findChildren<QWidget*>()) {
            if (isTabStop(held))
                first = std::min(first, m_placeInChain.value(held, INT_MAX));
        }
        return first;
    }

    QHash<const QWidget*, int> m_placeInChain;
    QSet<const QWidget*> m_visited;
    QList<QWidget*> m_controls;
};

} // namespace

void orderTabsByLayout(QWidget* root) {
    const QList<QWidget*> controls = ReadingOrder(root).controls();
    for (qsizetype index = 1; index < controls.size(); ++index)
        QWidget::setTabOrder(controls.at(index - 1), controls.at(index));
}

void followInTabOrder(QWidget* before, QWidget* part) {
    QWidget* window = before->window();
    if (part->window() != window || isOrHolds(part, before))
        return;
    // The window's order of Tab, once round: the last control of before, and those of part in
    // their order.
    QWidget* last = nullptr;
    QList<QWidget*> moving;
    for (QWidget* widget = window->nextInFocusChain(); widget != window;
         widget = widget->nextInFocusChain()) {
        if (!(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (isOrHolds(part, widget)) {
            if (!insideACompound(widget, part))
                moving.append(widget);
        } else if (isOrHolds(before, widget)) {
            last = widget;
        }
    }
    if (!last)
        return;
    for (QWidget* widget : std::as_const(moving)) {
        QWidget::setTabOrder(last, widget);
        last = widget;
    }
}

} // namespace velmora::app
