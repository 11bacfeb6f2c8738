#include "app/widgets/long_list.h"

#include "app/theme/styles.h"
#include "app/widgets/bring_into_view.h"
#include "app/widgets/long_list_accessible.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMultiHash>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <memory>
#include <optional>

namespace velmora::app {

namespace {

// Rows built beyond what the window shows, above and below, at the least: the next row is there
// when the wheel or Tab reaches it.
constexpr int kLeastReach = 300;
// Stands in for a row's height before any row of the list has been measured.
constexpr int kFirstGuess = 48;

bool holdsFocus(const QWidget* widget) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

void dropLater(QWidget* widget) {
    widget->hide();
    widget->deleteLater();
}

// The controls of a row that Tab reaches, in the order of Tab: the row, then what it holds. What
// stands in a window of its own (the list a drop-down opens) is not reached by Tab from the row.
QList<QWidget*> tabControlsOf(QWidget* row) {
    QList<QWidget*> controls = row->findChildren<QWidget*>();
    controls.prepend(row);
    controls.removeIf([row](const QWidget* control) {
        return !(control->focusPolicy() & Qt::TabFocus) || control->window() != row->window();
    });
    return controls;
}

// The controls of a row that can take the focus now, in the order of Tab.
QList<QWidget*> readyControlsOf(QWidget* row) {
    QList<QWidget*> controls = tabControlsOf(row);
    controls.removeIf(
        [](const QWidget* control) { return !control->isEnabled() || !control->isVisible(); });
    return controls;
}

// The first text a row shows: of a label, or of a button.
QString firstTextOf(QWidget* row) {
    QList<QWidget*> parts = row->findChildren<QWidget*>();
    parts.prepend(row);
    for (QWidget* part : std::as_const(parts)) {
        if (part != row && !part->isVisibleTo(row))
            continue;
        QString text;
        if (const auto* label = qobject_cast<QLabel*>(part))
            text = label->text();
        else if (const auto* button = qobject_cast<QAbstractButton*>(part))
            text = button->text();
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    }
    return {};
}

} // namespace

LongList::LongList(int spacing, Between between, QWidget* parent)
    : QWidget(parent)
    , m_spacing(between == Between::Line ? std::max(spacing, 1) : spacing)
    , m_between(between)
    , m_focusAnchor(new QWidget(this))
    , m_focusTail(new QWidget(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The rows' controls follow this in the order of Tab, whenever they were built. Hidden, it
    // never takes the focus; it takes it by Tab only so that the order can be set from it.
    m_focusAnchor->setFocusPolicy(Qt::TabFocus);
    m_focusAnchor->hide();
    // Shown but of no size, it takes the focus on its way through and passes it on at once.
    m_focusTail->setFocusPolicy(Qt::TabFocus);
    m_focusTail->setGeometry(0, 0, 0, 0);
    m_focusTail->installEventFilter(this);
    installLongListAccessibility();
}

QString LongList::keyOf(const QJsonObject& row) {
    return QString::number(qHash(QJsonDocument(row).toJson(QJsonDocument::Compact)), 36);
}

void LongList::setRows(int count, Build build, Key key) {
    // Rows may share a key: each widget built for one is kept for one row of that key, or let go.
    QMultiHash<QString, QPointer<QWidget>> built;
    for (Row& row : m_rows) {
        if (row.line)
            dropLater(row.line);
        if (!row.widget)
            continue;
        if (key)
            built.insert(row.key, row.widget);
        else
            dropLater(row.widget);
    }
    m_build = std::move(build);
    ++m_generation;
    if (!key)
        m_names.clear(); // a row named by its place may show something else now
    m_rows.assign(static_cast<size_t>(std::max(count, 0)), Row{});
    for (int index = 0; index < count; ++index) {
        Row& row = m_rows[static_cast<size_t>(index)];
        row.key = key ? key(index) : QStringLiteral("#") + QString::number(index);
        row.height = m_heights.value(row.key, -1);
        if (const auto kept = built.find(row.key); kept != built.end()) {
            row.widget = *kept;
            built.erase(kept);
        }
    }
    for (const QPointer<QWidget>& widget : std::as_const(built)) {
        if (widget)
            dropLater(widget);
    }
    m_focusOrderStale = true;
    m_tabbedTo = -1;
    arrange();
    updateGeometry();
    rowsChangedForScreenReaders(this);
}

void LongList::setBetween(int spacing, Between between) {
    spacing = between == Between::Line ? std::max(spacing, 1) : spacing;
    if (spacing == m_spacing && between == m_between)
        return;
    m_spacing = spacing;
    m_between = between;
    for (Row& row : m_rows) {
        if (row.line) {
            dropLater(row.line);
            row.line = nullptr;
        }
    }
    arrange();
    updateGeometry();
}

void LongList::setEmpty(QWidget* empty) {
    if (m_empty)
        dropLater(m_empty);
    m_empty = empty;
    if (empty) {
        empty->setParent(this);
        empty->hide();
    }
    arrange();
    updateGeometry();
}

QWidget* LongList::rowWidget(int index) const {
    return index >= 0 && index < count() ? m_rows[static_cast<size_t>(index)].widget.data()
                                         : nullptr;
}

QWidget* LongList::emptyShown() const {
    return m_rows.empty() && m_empty && !m_empty->isHidden() ? m_empty.data() : nullptr;
}

QString LongList::rowName(int index) {
    if (index < 0 || index >= count())
        return {};
    const Row& row = m_rows[static_cast<size_t>(index)];
    if (row.widget)
        return row.widget->accessibleName().isEmpty() ? firstTextOf(row.widget)
                                                      : row.widget->accessibleName();
    const auto known = m_names.constFind(row.key);
    if (known != m_names.constEnd())
        return *known;
    const std::unique_ptr<QWidget> apart(m_build(index));
    const QString name =
        apart->accessibleName().isEmpty() ? firstTextOf(apart.get()) : apart->accessibleName();
    m_names.insert(row.key, name);
    return name;
}

QRect LongList::rowRect(int index) const {
    if (index < 0 || index >= count())
        return {};
    int top = contentsRect().top();
    for (int above = 0; above < index; ++above)
        top += heightOf(m_rows[static_cast<size_t>(above)]) + m_spacing;
    return {contentsRect().left(), top, std::max(m_width, 0),
            heightOf(m_rows[static_cast<size_t>(index)])};
}

QSize LongList::sizeHint() const {
    return {0, totalHeight()};
}

QSize LongList::minimumSizeHint() const {
    return sizeHint();
}

int LongList::heightOf(const Row& row) const {
    if (row.height >= 0)
        return row.height;
    if (m_guess >= 0)
        return m_guess;
    return m_heights.isEmpty() ? kFirstGuess : static_cast<int>(m_heightSum / m_heights.size());
}

void LongList::takeGuess() {
    if (m_guess < 0 && !m_heights.isEmpty())
        m_guess = static_cast<int>(m_heightSum / m_heights.size());
}

int LongList::totalHeight() const {
    const QMargins margins = contentsMargins();
    if (m_rows.empty())
        return (m_empty ? measure(m_empty) : 0) + margins.top() + margins.bottom();
    qint64 total = static_cast<qint64>(m_spacing) * (static_cast<qint64>(m_rows.size()) - 1) +
                   margins.top() + margins.bottom();
    for (const Row& row : m_rows)
        total += heightOf(row);
    return static_cast<int>(std::min<qint64>(total, QWIDGETSIZE_MAX));
}

int LongList::measure(QWidget* widget) const {
    const int width = std::max(m_width, 1);
    widget->ensurePolished();
    int height = widget->hasHeightForWidth()
                     ? widget->heightForWidth(width)
                     : std::max(widget->sizeHint().height(), widget->minimumSizeHint().height());
    return std::clamp(height, widget->minimumHeight(), widget->maximumHeight());
}

void LongList::remember(Row& row, int height) {
    const auto known = m_heights.constFind(row.key);
    if (known != m_heights.constEnd())
        m_heightSum -= *known;
    m_heights.insert(row.key, height);
    m_heightSum += height;
    row.height = height;
}

void LongList::build(int index) {
    Row& row = m_rows[static_cast<size_t>(index)];
    QWidget* widget = m_build(index);
    widget->setParent(this);
    row.widget = widget;
    standAtWidth(widget, heightOf(row));
    remember(row, measure(widget));
}

void LongList::standAtWidth(QWidget* widget, int height) {
    // A row may arrange itself for the width it is given (side by side where wide enough, one
    // under the other where not), which it does as it is shown at that width: measured before,
    // it would be measured in the arrangement it was made in, and built again as the user scrolls
    // back, it would push the rows under it out of the view until it had arranged itself.
    widget->setGeometry(contentsRect().left(), contentsRect().top(), m_width, height);
    widget->show();
    const QList<QWidget*> inner = widget->findChildren<QWidget*>();
    for (auto deepest = inner.crbegin(); deepest != inner.crend(); ++deepest)
        QCoreApplication::sendPostedEvents(*deepest, QEvent::LayoutRequest);
}

void LongList::drop(Row& row) {
    dropLater(row.widget);
    row.widget = nullptr;
    if (row.line) {
        dropLater(row.line);
        row.line = nullptr;
    }
}

QRect LongList::sight() const {
    if (!isVisible())
        return {};
    // What clips the list is the viewport of each scroll area it stands in, and the window.
    std::optional<QRect> seen;
    for (const QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
        if (!up->isWindow() && !(area && area->viewport() == up))
            continue;
        const QRect shown(mapFrom(up, QPoint(0, 0)), up->size());
        seen = seen ? *seen & shown : shown;
        if (up->isWindow())
            break;
    }
    return seen.value_or(QRect());
}

void LongList::arrange() {
    const QRect inside = contentsRect();
    if (m_arranging || inside.width() <= 0)
        return;
    const QScopedValueRollback<bool> arranging(m_arranging, true);
    if (inside.width() != m_width) {
        // Heights measured at another width tell nothing here.
        m_width = inside.width();
        m_heights.clear();
        m_heightSum = 0;
        m_guess = -1;
        for (Row& row : m_rows) {
            row.height = -1;
            if (row.widget)
                remember(row, measure(row.widget));
        }
    }

    if (m_empty) {
        m_empty->setVisible(m_rows.empty());
        if (m_rows.empty())
            m_empty->setGeometry(inside.left(), inside.top(), m_width,
                                 std::max(measure(m_empty), inside.height()));
    }

    const QRect seen = sight().translated(0, -inside.top());
    const int rows = count();
    // The rows in reach of what the user sees, and the rows of the list's first screen, which
    // the user meets first when scrolling down to it.
    int first = rows;
    int last = -1;
    int head = -1;
    if (!seen.isEmpty() && rows > 0) {
        const int reach = std::max(seen.height(), kLeastReach);
        const int from = seen.top() - reach;
        const int to = seen.bottom() + reach;
        // Each row built may be taller or shorter than it was guessed: the rows after it move.
        // Three passes settle what moved.
        for (int pass = 0; pass < 3; ++pass) {
            bool moved = false;
            int top = 0;
            first = rows;
            last = -1;
            head = -1;
            for (int index = 0; index < rows && (top <= to || top < reach); ++index) {
                Row& row = m_rows[static_cast<size_t>(index)];
                const int guessed = heightOf(row);
                const bool inSight = top + guessed >= from && top <= to;
                if (inSight || top < reach) {
                    if (!row.widget) {
                        build(index);
                        m_focusOrderStale = true;
                        moved = moved || heightOf(row) != guessed;
                    }
                    if (inSight) {
                        first = std::min(first, index);
                        last = index;
                    }
                    if (top < reach)
                        head = index;
                }
                top += heightOf(row) + m_spacing;
            }
            if (!moved)
                break;
        }
    }

    int top = inside.top();
    for (int index = 0; index < rows; ++index) {
        Row& row = m_rows[static_cast<size_t>(index)];
        // A hidden list (a page's column drawn anew, setting it aside for a moment) keeps what
        // it built for when it is shown again.
        const bool wanted = (index >= first && index <= last) || index <= head || !isVisible();
        if (row.widget && !wanted && index != m_tabbedTo && !holdsFocus(row.widget))
            drop(row);
        if (row.widget) {
            row.widget->setGeometry(inside.left(), top, m_width, heightOf(row));
            row.widget->show();
            if (m_between == Between::Line && index > 0) {
                if (!row.line) {
                    // A frame, as the theme draws dividers.
                    auto* line = new QFrame(this);
                    line->setFrameShape(QFrame::NoFrame);
                    theme::setSurface(line, theme::Surface::Divider);
                    row.line = line;
                }
                row.line->setGeometry(inside.left(), top - m_spacing + (m_spacing - 1) / 2, m_width,
                                      1);
                row.line->show();
            }
        }
        top += heightOf(row) + m_spacing;
    }
    m_focusTail->move(inside.left(), std::max(inside.top(), top - m_spacing));
    takeGuess();
    if (m_focusOrderStale)
        orderFocus();
    watchAncestors();
    // The height changes with every row measured, here or before (a row built for Tab or End):
    // the layouts around are told whenever it is not the one they last had.
    if (totalHeight() != m_toldHeight) {
        m_toldHeight = totalHeight();
        updateGeometry();
    }
}

void LongList::orderFocus() {
    m_focusOrderStale = false;
    // Only widgets that take the focus by Tab can be put in order.
    QWidget* previous = m_focusAnchor;
    for (const Row& row : m_rows) {
        if (!row.widget)
            continue;
        for (QWidget* control : tabControlsOf(row.widget)) {
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
    QWidget::setTabOrder(previous, m_focusTail);
}

bool LongList::focusRow(int index, bool lastControl) {
    Row& row = m_rows[static_cast<size_t>(index)];
    if (!row.widget) {
        build(index);
        m_focusOrderStale = true;
    }
    m_tabbedTo = index;
    arrange();
    const QList<QWidget*> controls = readyControlsOf(row.widget);
    if (controls.isEmpty()) {
        bringIntoSight(index);
        return false;
    }
    QWidget* control = lastControl ? controls.last() : controls.first();
    control->setFocus(lastControl ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    bringIntoSight(index);
    return true;
}

void LongList::bringIntoSight(int index) {
    // The rows built around the new place are measured as they come, and the list, and the
    // columns around it, take their new heights: the row may move as they do, so the scroll areas
    // follow it until nothing moves any more.
    QList<QScrollArea*> areas;
    int depth = 0;
    for (QWidget* up = parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        ++depth;
        if (auto* area = qobject_cast<QScrollArea*>(up))
            areas.append(area);
    }
    QList<QRect> before;
    for (int pass = 0; pass < 8; ++pass) {
        QWidget* widget = rowWidget(index);
        if (!widget)
            return;
        // The row, and its control with the focus should the row be taller than the sight.
        QWidget* focus = QApplication::focusWidget();
        for (QScrollArea* area : std::as_const(areas)) {
            bringIntoView(area, widget);
            if (focus && widget->isAncestorOf(focus))
                bringIntoView(area, focus);
        }
        // A new height goes up one level of layouts with each request it posts on its way.
        for (int level = 0; level <= depth; ++level)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Where everything stands now: each area's place, and the row in each area's content.
        QList<QRect> now;
        for (QScrollArea* area : std::as_const(areas)) {
            if (!area->widget() || !area->widget()->isAncestorOf(widget))
                continue;
            now.append({area->horizontalScrollBar()->value(), area->verticalScrollBar()->value(),
                        area->widget()->width(), area->widget()->height()});
            now.append({widget->mapTo(area->widget(), QPoint(0, 0)), widget->size()});
        }
        if (now == before)
            return;
        before = now;
    }
}

void LongList::focusNearest(int index, int step) {
    // Only the rows built around the one in sight are looked at: building rows to look for a
    // control would cost as much as the list is long.
    for (int near = index + step; near >= 0 && near < count(); near += step) {
        QWidget* widget = rowWidget(near);
        if (!widget)
            return;
        if (!readyControlsOf(widget).isEmpty()) {
            focusRow(near, false);
            return;
        }
    }
}

void LongList::focusReachedTail(Qt::FocusReason reason) {
    if (reason == Qt::BacktabFocusReason && count() > 0 && focusRow(count() - 1, true))
        return;
    // Nothing in the rows to land on, or on its way forward: the focus goes on.
    QWidget::focusNextPrevChild(reason != Qt::BacktabFocusReason);
}

void LongList::keyPressEvent(QKeyEvent* event) {
    const bool home = event->key() == Qt::Key_Home;
    const bool end = event->key() == Qt::Key_End;
    const Qt::KeyboardModifiers others =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier);
    if ((home || end) && others == Qt::NoModifier && count() > 0) {
        const int index = home ? 0 : count() - 1;
        if (!focusRow(index, false))
            focusNearest(index, home ? 1 : -1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LongList::watchAncestors() {
    QList<QPointer<QWidget>> ancestors;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        ancestors.append(up);
        if (up->isWindow())
            break;
    }
    if (ancestors == m_watched)
        return;
    for (const QPointer<QWidget>& watched : std::as_const(m_watched)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    for (const QPointer<QWidget>& up : std::as_const(ancestors))
        up->installEventFilter(this);
    m_watched = ancestors;
}

bool LongList::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
        arrange();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        break;
    case QEvent::LayoutRequest: {
        // A built row asks for another height: its text changed, or it arranged itself anew.
        bool changed = false;
        for (Row& row : m_rows) {
            if (!row.widget)
                continue;
            const int height = measure(row.widget);
            if (height != row.height) {
                remember(row, height);
                changed = true;
            }
        }
        if (changed) {
            arrange();
            updateGeometry();
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

bool LongList::focusNextPrevChild(bool next) {
    for (int index = 0; index < count(); ++index) {
        const Row& row = m_rows[static_cast<size_t>(index)];
        if (!row.widget || !holdsFocus(row.widget))
            continue;
        const int neighbour = index + (next ? 1 : -1);
        if (neighbour >= 0 && neighbour < count() &&
            !m_rows[static_cast<size_t>(neighbour)].widget) {
            build(neighbour);
            m_focusOrderStale = true;
            m_tabbedTo = neighbour;
            arrange();
        }
        break;
    }
    return QWidget::focusNextPrevChild(next);
}

bool LongList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_focusTail) {
        if (event->type() == QEvent::FocusIn)
            focusReachedTail(static_cast<QFocusEvent*>(event)->reason());
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        arrange();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::app
