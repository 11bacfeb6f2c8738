/*
 * Lays a panel over a window and keeps the keyboard inside it while it shows. showEvent() takes
 * the next stacking number, covers the window, starts the opening clock, filters the application's
 * events and then moves the focus in; hideEvent() removes that filter and gives the focus back. In
 * between, eventFilter() sends keys and presses through takenWhileOpening() and answers a resize
 * of the window with coverWindow(). Layers over one window are siblings, and m_order decides which
 * lies above.
 */
#include "app/widgets/modal_overlay.h"

#include "app/theme/app_colors.h"
#include "app/theme/styles.h"
#include "app/widgets/focus_waiting.h"
#include "app/widgets/responsive.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

namespace {

// The least width a part of the panel asked for, kept while a narrow window gives it less.
constexpr char askedWidthProperty[] = "askedMinimumWidth";

} // namespace

// The parent is widened to its window, so layers opened from anywhere in that window become
// siblings that raise() can order. m_opener keeps the widget itself for openedFrom().
ModalOverlay::ModalOverlay(QWidget* parent, Placement placement)
    : QDialog(parent ? parent->window() : nullptr)
    , m_placement(placement)
    , m_panel(new QWidget(this))
    , m_panelLayout(new QVBoxLayout(m_panel))
    , m_opener(parent) {
    if (parentWidget()) {
        // Replaces the dialog's window flag, which makes the layer a child drawn inside its
        // parent.
        setWindowFlags(Qt::Widget);
        setAutoFillBackground(false);
        // A child does not follow its parent's size by itself; eventFilter() watches for the
        // resize.
        parentWidget()->installEventFilter(this);
    }
    setModal(true);
    setFocusPolicy(Qt::StrongFocus);
    m_panel->setObjectName(QStringLiteral("modalPanel"));
    const bool bottom = placement == Placement::Bottom;
    theme::setSurface(m_panel, bottom ? theme::Surface::Sheet : theme::Surface::Dialog);
    m_panelLayout->setContentsMargins(24, 24, 24, 24);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(bottom ? 0 : 24, 24, bottom ? 0 : 24, bottom ? 0 : 24);
    layout->addWidget(m_panel, 0, 0, bottom ? Qt::AlignBottom | Qt::AlignHCenter : Qt::AlignCenter);
    setPanelMaxWidth(bottom ? 640 : 560);
}

// Follows the chain of openers: for a picker opened from a form that was opened from a page, the
// picker's opener lies in the form, and the form's opener lies in the page, so the picker counts
// as opened from the page. An opener destroyed meanwhile ends the search with false.
bool ModalOverlay::openedFrom(const QWidget* area) const {
    for (const ModalOverlay* layer = this; layer;) {
        const QWidget* opener = layer->m_opener;
        if (!opener)
            return false;
        if (opener == area || area->isAncestorOf(opener))
            return true;
        // Opened from inside another layer: that layer is what it belongs to.
        const QWidget* holder = opener;
        while (holder && !qobject_cast<const ModalOverlay*>(holder))
            holder = holder->parentWidget();
        layer = qobject_cast<const ModalOverlay*>(holder);
    }
    return false;
}

void ModalOverlay::closeAllOpenedFrom(QWidget* area) {
    // Closing one layer may delete it or another still in the list, so each is held weakly and
    // tested at its turn.
    QList<QPointer<ModalOverlay>> open;
    for (ModalOverlay* layer :
         area->window()->findChildren<ModalOverlay*>(Qt::FindDirectChildrenOnly)) {
        if (layer->isVisible() && layer->openedFrom(area))
            open.prepend(layer); // the one opened last lies on top
    }
    for (const QPointer<ModalOverlay>& layer : open) {
        // done() and not reject(): a dialog refuses to be cancelled while its save runs.
        if (layer)
            layer->done(QDialog::Rejected);
    }
}

// coverWindow() reads this maximum back when it works out the panel's width, on each show and
// window resize.
void ModalOverlay::setPanelMaxWidth(int width) {
    m_panel->setMaximumWidth(width);
}

void ModalOverlay::coverWindow() {
    if (QWidget* owner = parentWidget()) {
        setGeometry(owner->rect());
        const int panelWidth = responsive::panelWidth(width(), m_panel->maximumWidth());
        // The panel is aligned in its grid cell and would otherwise shrink to its size hint; the
        // minimum holds it at the computed width.
        m_panel->setMinimumWidth(panelWidth);
        const QMargins margins = m_panelLayout->contentsMargins();
        fitPartsTo(panelWidth - margins.left() - margins.right());
        raise();
        // The layers opened over this one (a date's picker over its form) stay over it, in the
        // order they opened, whichever of them the window's resize reaches first.
        QList<ModalOverlay*> above;
        for (ModalOverlay* layer : owner->findChildren<ModalOverlay*>(Qt::FindDirectChildrenOnly)) {
            if (layer != this && layer->isVisible() && layer->m_order > m_order)
                above.append(layer);
        }
        // Raising in ascending order leaves the newest on top: above a layer of order 3, those of
        // order 5 and then 7 are raised.
        std::sort(above.begin(), above.end(), [](const ModalOverlay* a, const ModalOverlay* b) {
            return a->m_order < b->m_order;
        });
        for (ModalOverlay* layer : above)
            layer->raise();
    }
}

int ModalOverlay::roomLeftFor(const QWidget* part) const {
    if (m_panelLayout->indexOf(part) < 0)
        return -1;
    const QMargins inner = m_panelLayout->contentsMargins();
    const int width = m_panel->width() - inner.left() - inner.right();
    int taken = inner.top() + inner.bottom();
    for (int i = 0; i < m_panelLayout->count(); ++i) {
        QLayoutItem* item = m_panelLayout->itemAt(i);
        // Hidden parts are empty items and take neither height nor spacing.
        if (item->widget() == part || item->isEmpty())
            continue;
        // Wrapped text needs its height at the panel's width. Each other part brings one gap: in a
        // centred layer 700 high, with 24 margins all round, spacing 8 and one other part 40 high,
        // taken is 48 + 48 = 96 and 700 - 48 - 96 = 556 is left.
        taken += (item->hasHeightForWidth() ? item->heightForWidth(width)
                                            : item->minimumSize().height()) +
                 m_panelLayout->spacing();
    }
    const QMargins outer = layout()->contentsMargins();
    return height() - outer.top() - outer.bottom() - taken;
}

void ModalOverlay::fitPartsTo(int room) {
    for (int i = 0; i < m_panelLayout->count(); ++i) {
        QWidget* part = m_panelLayout->itemAt(i)->widget();
        if (!part)
            continue;
        // The first pass stores what the part asked for, since its minimum is overwritten below. A
        // part asking for 480 gets 300 in a room of 300, and 480 again once the room is 512. A
        // minimum set on the part later is replaced by the stored one.
        const QVariant asked = part->property(askedWidthProperty);
        const int wanted = asked.isValid() ? asked.toInt() : part->minimumWidth();
        part->setProperty(askedWidthProperty, wanted);
        part->setMinimumWidth(std::max(0, std::min(wanted, room)));
    }
}

// Both conditions must hold: with an input interval of 400 ms, a Return at 150 ms is still
// refused, unless another key or a press has cleared m_opening before it.
bool ModalOverlay::isOpening() const {
    return m_opening && m_shown.isValid() &&
           m_shown.elapsed() < QGuiApplication::styleHints()->keyboardInputInterval();
}

bool ModalOverlay::takenWhileOpening(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress)
        return false;
    // The filter sits on the application, so it also sees native windows and widgets outside this
    // layer; their events pass untouched.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || (target != this && !isAncestorOf(target)))
        return false;
    if (type == QEvent::MouseButtonPress) {
        m_opening = false;
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter) {
        if (type == QEvent::KeyPress)
            m_opening = false;
        return false;
    }
    if (type == QEvent::KeyRelease) {
        // Holding a key can send releases marked as repeats; only the real release ends the hold.
        if (!key->isAutoRepeat())
            m_returnPressedHere = false;
        return false;
    }
    // The second condition outlasts the interval: a Return held from before the layer opened keeps
    // repeating, and those repeats are refused until it is let go and pressed again here.
    if (isOpening() || (key->isAutoRepeat() && !m_returnPressedHere)) {
        // Returning true keeps the key from this widget, and accepting it stops Qt from offering
        // it to the parent next.
        key->accept();
        return true;
    }
    m_opening = false;
    if (!key->isAutoRepeat())
        m_returnPressedHere = true;
    return false;
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (takenWhileOpening(watched, event))
        return true;
    // The filter on the window stays installed while the layer is hidden; showEvent() measures
    // again then, so a resize can be skipped.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        coverWindow();
    return QDialog::eventFilter(watched, event);
}

// Tab and Shift+Tab go round the overlay's own controls only.
bool ModalOverlay::focusNextPrevChild(bool next) {
    if (!parentWidget())
        return QDialog::focusNextPrevChild(next);
    QWidget* start = QApplication::focusWidget();
    // With the focus outside, the search starts at the layer itself, so Tab finds its first
    // control.
    if (!start || !isAncestorOf(start))
        start = this;
    QWidget* candidate = start;
    do {
        // The focus chain runs through the whole window, so each candidate is tested for lying
        // inside the layer.
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate != this && isAncestorOf(candidate) && candidate->isVisible() &&
            candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (candidate != start);
    // Claims the move even when no control can take the focus; false would let Qt carry it
    // elsewhere.
    return true;
}

void ModalOverlay::showEvent(QShowEvent* event) {
    static quint64 shownSoFar = 0;
    // Numbered anew at each show, so a layer hidden and shown again counts as the newest.
    m_order = ++shownSoFar;
    coverWindow();
    QDialog::showEvent(event);
    m_shown.start();
    m_opening = true;
    m_returnPressedHere = false;
    // Every key and press on its way to a widget inside, before the widget acts on it.
    qApp->installEventFilter(this);
    if (parentWidget()) {
        // The window's focus, also while another window is the active one.
        QWidget* focused = window()->focusWidget();
        // A control whose focus waits while its press runs is where the focus was.
        if (QWidget* waiting = focusWaitingFor(focused))
            focused = waiting;
        m_focusBefore = focused && !isAncestorOf(focused) ? focused : nullptr;
        // The layer takes the focus first, so the next call starts from it, and keys still arrive
        // here when the panel has no control.
        setFocus(Qt::PopupFocusReason);
        focusNextPrevChild(true);
    }
}

void ModalOverlay::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    m_opening = false;
    QDialog::hideEvent(event);
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colors::argb(colors::scrim));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    // Presses the panel's parts leave unhandled also arrive here, hence the geometry test. The
    // base is not called, so the press stays accepted and does not reach the window beneath.
    if (!m_panel->geometry().contains(event->position().toPoint()) && m_dismissible)
        reject();
}

void ModalOverlay::mouseDoubleClickEvent(QMouseEvent* event) {
    // QWidget's own handler would pass this on to mousePressEvent(), which could close the layer.
    event->accept();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    // QDialog rejects on Escape, so the key must be stopped before it gets there.
    if (event->key() == Qt::Key_Escape && !m_dismissible) {
        event->accept();
        return;
    }
    // Enter on a drop-down only settles the choice typed into it; it never presses the default
    // button, so choosing from the keyboard does not send or check the form.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && qobject_cast<QComboBox*>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velmora::app
