/*
 * Reads a page the way a user sees it: which lists scroll, which texts are drawn and where, and
 * what a row lets one do. The usual path is to scroll a list, take a text that marks its end with
 * textAtTheEnd, reload or work a control from controlsOfRow, then ask textInView whether that text
 * is still in sight. Positions are read from the live widgets, so the layout has to be settled
 * before each reading.
 */
#include "tests/app/widgets/hurried_long_lists.h"

namespace velmora::test {

QList<QAbstractScrollArea*> scrollingLists(QWidget* page) {
    QList<QAbstractScrollArea*> lists;
    for (QAbstractScrollArea* area : page->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible() || qobject_cast<QPlainTextEdit*>(area) ||
            qobject_cast<QTextEdit*>(area) || qobject_cast<QHeaderView*>(area))
            continue;
        // A bar switched off by policy can still have a range, so the range alone does not make a
        // list scroll down.
        const bool down = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                          area->verticalScrollBar()->maximum() > 0;
        if (down || area->horizontalScrollBar()->maximum() > 0)
            lists.append(area);
    }
    return lists;
}

// The climb starts at the parent, so a list passed in gives the list around it, not itself; null
// when there is none.
QAbstractScrollArea* nearestList(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up))
            return area;
        if (auto* view = qobject_cast<QAbstractItemView*>(up))
            return view;
    }
    return nullptr;
}

bool drawnWhole(const QWidget* widget, const QRect& rect) {
    if (!widget->isVisible() || rect.isEmpty())
        return false;
    // The rectangle is mapped into each holder in turn, from the widget itself up to its window,
    // and one holder that cuts it is enough to fail.
    for (const QWidget* holder = widget; holder; holder = holder->parentWidget()) {
        if (!holder->rect().contains(QRect(widget->mapTo(holder, rect.topLeft()), rect.size())))
            return false;
        if (holder->isWindow())
            break;
    }
    return true;
}

QList<DrawnText> textsOfView(const QAbstractItemView* view) {
    QList<DrawnText> texts;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // visualRect answers in the viewport's coordinates, so the viewport, not the view, is
            // recorded as what draws the cell. Cells scrolled away are listed too; drawnWhole
            // sorts them out later.
            texts.append({index.data().toString(), view->viewport(), view->visualRect(index)});
        }
    }
    const auto* table = qobject_cast<const QTableView*>(view);
    const QHeaderView* headings = table ? table->horizontalHeader() : nullptr;
    for (int column = 0; headings && headings->isVisible() && column < headings->count(); ++column)
        texts.append({model->headerData(column, Qt::Horizontal).toString(), headings->viewport(),
                      QRect(headings->sectionViewportPosition(column), 0,
                            headings->sectionSize(column), headings->height())});
    return texts;
}

QList<DrawnText> textsOnThePage(QWidget* page) {
    QList<DrawnText> texts;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->isVisible())
            texts.append({label->text(), label, label->rect()});
    }
    for (QAbstractItemView* view : page->findChildren<QAbstractItemView*>()) {
        // A table's header is an item view on the same model: walked here, it would list each cell
        // a second time, and textAtTheEnd would then find no cell text unique.
        if (view->isVisible() && !qobject_cast<QHeaderView*>(view))
            texts.append(textsOfView(view));
    }
    return texts;
}

bool scrolls(const QAbstractScrollArea* list, Way way) {
    return way == Way::Down ? list->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                                  list->verticalScrollBar()->maximum() > 0
                            : list->horizontalScrollBar()->maximum() > 0;
}

QList<QAbstractScrollArea*> listsScrolling(QWidget* page, Way way) {
    QList<QAbstractScrollArea*> lists = scrollingLists(page);
    lists.removeIf([way](const QAbstractScrollArea* list) { return !scrolls(list, way); });
    return lists;
}

QString textAtTheEnd(QWidget* page, QAbstractScrollArea* list, Way way) {
    const QList<DrawnText> onThePage = textsOnThePage(page);
    QHash<QString, int> shown;
    // Counted over the whole page, not just the list: a text such as a state shown in two rows
    // could be found again in the wrong place after a reload, so it cannot mark the end.
    for (const DrawnText& drawn : onThePage)
        ++shown[drawn.text];
    // A label belongs to the nearest list above it. A cell is drawn on a viewport whose parent is
    // the view; a heading's viewport sits one level deeper, inside the header, hence the second
    // parent.
    const auto inList = [list](const DrawnText& drawn) {
        const auto* label = qobject_cast<const QLabel*>(drawn.on);
        return label ? nearestList(const_cast<QLabel*>(label)) == list
                     : drawn.on->parentWidget() == list ||
                           drawn.on->parentWidget()->parentWidget() == list;
    };
    QString end;
    int endAt = -1;
    for (const DrawnText& drawn : onThePage) {
        if (drawn.text.trimmed().isEmpty() || shown.value(drawn.text) != 1 || !inList(drawn) ||
            !drawnWhole(drawn.on, drawn.at))
            continue;
        // A table's headings stand outside its viewport: mapped through the screen.
        const QRect inView(
            list->viewport()->mapFromGlobal(drawn.on->mapToGlobal(drawn.at.topLeft())),
            drawn.at.size());
        const int at = way == Way::Down ? inView.bottom() : inView.right();
        // With bottoms at 310 and 340 the text at 340 wins; on a tie the earlier one stays.
        // Starting from -1 also keeps a table's headings out when looking down, as they lie above
        // the viewport and their bottom is negative.
        if (at > endAt) {
            endAt = at;
            end = drawn.text;
        }
    }
    return end;
}

bool textInView(QWidget* page, const QString& text, bool* shown) {
    *shown = false;
    // The search goes on past a copy that is out of view, since one copy drawn whole is enough.
    // With false returned, shown separates a text scrolled away from one that is gone.
    for (const DrawnText& drawn : textsOnThePage(page)) {
        if (drawn.text != text)
            continue;
        *shown = true;
        if (drawnWhole(drawn.on, drawn.at))
            return true;
    }
    return false;
}

QList<Control> controlsOfRow(QWidget* page, const QString& text) {
    // A row is no taller than a few lines; above that, the controls are another row's.
    constexpr int kTallestRow = 240;
    QList<Control> controls;
    const QList<QWidget*> shown = findWidgetsByText(page, text);
    if (shown.isEmpty())
        return controls;
    // Only rows in a QScrollArea are climbed; for a text whose nearest list is an item view the
    // cast gives null and no controls are returned.
    auto* list = qobject_cast<QScrollArea*>(nearestList(shown.first()));
    // Climbs from the text's parent to the first ancestor that holds a usable control and takes
    // that as the row. The list's content widget ends the climb, because its controls belong to
    // all the rows.
    for (QWidget* row = shown.first()->parentWidget();
         row && list && row != list->widget() && row->height() <= kTallestRow;
         row = row->parentWidget()) {
        for (QWidget* widget : row->findChildren<QWidget*>()) {
            if (!widget->isVisible() || !widget->isEnabled())
                continue;
            auto* button = qobject_cast<QAbstractButton*>(widget);
            auto* box = qobject_cast<QComboBox*>(widget);
            if (button && !qobject_cast<QTabBar*>(button->parentWidget())) {
                auto* tool = qobject_cast<QToolButton*>(button);
                auto* push = qobject_cast<QPushButton*>(button);
                QMenu* menu = tool ? tool->menu() : push ? push->menu() : nullptr;
                if (!menu) {
                    // The actions hold bare pointers to the widgets, so they must run before a
                    // reload rebuilds the row; walkReloads fetches the controls anew for each one
                    // it works.
                    controls.append({nameOfButton(button), [button] { clickWidget(button); }});
                    continue;
                }
                for (QAction* action : menu->actions()) {
                    if (action->isVisible() && action->isEnabled() && !action->isSeparator())
                        controls.append(
                            {nameOfButton(button) + QStringLiteral(" → ") + action->text(),
                             [action] { action->trigger(); }});
                }
            } else if (box && box->count() > 1) {
                controls.append({QStringLiteral("drop-down ") + box->accessibleName(), [box] {
                                     // Wraps round: with three choices and the last one current,
                                     // (2 + 1) % 3 gives 0.
                                     const int next = (box->currentIndex() + 1) % box->count();
                                     box->setCurrentIndex(next);
                                     // Qt emits activated only for a user's choice, not for
                                     // setCurrentIndex, so it is sent by hand to reach handlers
                                     // that listen for it.
                                     emit box->activated(next);
                                 }});
            }
        }
        if (!controls.isEmpty())
            break;
    }
    return controls;
}

} // namespace velmora::test
