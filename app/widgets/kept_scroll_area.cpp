#include "app/widgets/kept_scroll_area.h"

#include "app/widgets/bring_into_view.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/kept_scroll.h"
#include "app/widgets/tab_order.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QScrollBar>
#include <algorithm>

namespace velmora::app {

namespace {

const QString heldPlaceName = QStringLiteral("held place");
const QString keptListName = QStringLiteral("kept across redraws");
const QString shelfName = QStringLiteral("lists set aside");

QPoint placeOf(const QAbstractScrollArea* view) {
    return {view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()};
}

void keepPlaceAt(QAbstractScrollArea* view, QPoint place) {
    keepScrolledTo(view->horizontalScrollBar(), place.x());
    keepScrolledTo(view->verticalScrollBar(), place.y());
}

// The place a view keeps while the loads of its page hold it; a child of the view, found by its
// name.
class HeldPlace : public QObject {
public:
    explicit HeldPlace(QAbstractScrollArea* view)
        : QObject(view)
        , m_view(view) {
        setObjectName(heldPlaceName);
    }

    void hold() {
        if (m_holds++ == 0)
            m_held = placeOf(m_view);
    }

    void release() {
        // A view made while the places were held has nothing to go back to.
        if (m_holds > 0 && --m_holds == 0)
            keepPlaceAt(m_view, m_held);
    }

private:
    QAbstractScrollArea* m_view;
    int m_holds = 0;
    QPoint m_held;
};

// Marks its list as one its owner makes once; a child of the list, found by its name.
class KeptList : public QObject {
public:
    KeptList(QWidget* list, QWidget* owner)
        : QObject(list)
        , m_owner(owner) {
        setObjectName(keptListName);
    }

    QWidget* owner() const { return m_owner; }

private:
    QPointer<QWidget> m_owner;
};

QList<HeldPlace*> heldPlacesUnder(QWidget* root) {
    QList<HeldPlace*> places;
    for (QObject* place : root->findChildren<QObject*>(heldPlaceName))
        places.append(static_cast<HeldPlace*>(place));
    return places;
}

KeptList* keptListOf(QWidget* widget) {
    return static_cast<KeptList*>(
        widget->findChild<QObject*>(keptListName, Qt::FindDirectChildrenOnly));
}

// Where owner's lists wait between columns: a child of owner that never shows, so that neither do
// they, whatever shows owner again.
QWidget* shelfOf(QWidget* owner) {
    auto* shelf = owner->findChild<QWidget*>(shelfName, Qt::FindDirectChildrenOnly);
    if (!shelf) {
        shelf = new QWidget(owner);
        shelf->setObjectName(shelfName);
        shelf->hide();
    }
    return shelf;
}

// Puts list on its owner's shelf; a column that holds it next shows it again.
void setAside(QWidget* list, QWidget* owner) {
    list->setParent(shelfOf(owner));
}

} // namespace

KeptScrollArea::KeptScrollArea(Scrolls scrolls, QWidget* parent)
    : QScrollArea(parent)
    , m_scrolls(scrolls)
    , m_tabPlace(new QWidget(this)) {
    // Never shown, so never a stop: only a place in the order of Tab to put the content after.
    m_tabPlace->setFocusPolicy(Qt::TabFocus);
    m_tabPlace->hide();
    setFocusPolicy(scrolls == Scrolls::WithPage ? Qt::NoFocus : Qt::TabFocus);
    drawFocusRing(this);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    const bool sideways = scrolls == Scrolls::Sideways || scrolls == Scrolls::BothWays;
    const bool down = scrolls == Scrolls::Down || scrolls == Scrolls::BothWays;
    setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(down ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (scrolls == Scrolls::WithPage)
        viewport()->installEventFilter(this);
    keepPlaceOf(this);
}

KeptScrollArea::KeptScrollArea(QWidget* content, Scrolls scrolls)
    : KeptScrollArea(scrolls) {
    setWidget(content);
    followInTabOrder(m_tabPlace, content);
    if (scrolls == Scrolls::WithPage) {
        content->installEventFilter(this);
        fitContent();
    }
}

void KeptScrollArea::setContent(QWidget* content) {
    const QPoint place = placeOf(this);
    // QScrollArea::setWidget would delete the old content at once and start at the top.
    if (QWidget* previous = takeWidget())
        retireLater(previous);
    setWidget(content);
    followInTabOrder(m_tabPlace, content);
    if (m_scrolls == Scrolls::WithPage) {
        content->installEventFilter(this);
        fitContent();
    }
    keepPlaceAt(this, place);
}

bool KeptScrollArea::isTabStopNow() const {
    const bool scrolls = verticalScrollBar()->maximum() > 0 || horizontalScrollBar()->maximum() > 0;
    // A table that scrolls sideways on a narrow page is a stop at every width, so that Tab brings
    // it into view on a wide page too, where nothing else would.
    if ((!scrolls && m_scrolls != Scrolls::Sideways) || !widget())
        return false;
    const QList<QWidget*> held = widget()->findChildren<QWidget*>();
    return std::none_of(held.cbegin(), held.cend(), [this](const QWidget* control) {
        return (control->focusPolicy() & Qt::TabFocus) && control->isEnabled() &&
               control->isVisibleTo(this) && control->window() == window();
    });
}

void KeptScrollArea::focusInEvent(QFocusEvent* event) {
    QScrollArea::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !isTabStopNow())
        focusNextPrevChild(reason == Qt::TabFocusReason);
}

bool KeptScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The title strip asks for another size as its columns are laid out.
    if (m_titles && watched->parent() == m_titles &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        QMetaObject::invokeMethod(this, &KeptScrollArea::placeTitles, Qt::QueuedConnection);
    // The content asks for another height, or the area is given another width.
    if (m_scrolls == Scrolls::WithPage &&
        ((watched == widget() && event->type() == QEvent::LayoutRequest) ||
         (watched == viewport() && event->type() == QEvent::Resize)))
        fitContent();
    return QScrollArea::eventFilter(watched, event);
}

bool KeptScrollArea::focusNextPrevChild(bool next) {
    // Not QScrollArea's own: it brings the control in with room that the help button may cover.
    if (!QWidget::focusNextPrevChild(next))
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus && widget() && widget()->isAncestorOf(focus))
        bringIntoViewEverywhere(focus);
    return true;
}

void KeptScrollArea::fitContent() {
    QWidget* content = widget();
    if (!content)
        return;
    const int width = viewport()->width();
    const int height = content->hasHeightForWidth() && width > 0 ? content->heightForWidth(width)
                                                                 : content->sizeHint().height();
    setFixedHeight(std::max(0, height) + 2 * frameWidth());
}

void KeptScrollArea::keepPlace() {
    keepPlaceAt(this, placeOf(this));
}

void KeptScrollArea::setTitleStrip(QWidget* strip) {
    if (m_titles)
        m_titles->deleteLater();
    m_titles = nullptr;
    if (!strip) {
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    m_titles = new QWidget(this);
    strip->setParent(m_titles);
    strip->installEventFilter(this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_titles, [this] { placeTitles(); });
    placeTitles();
    m_titles->show();
    strip->show();
}

void KeptScrollArea::placeTitles() {
    const QList<QWidget*> strips =
        m_titles ? m_titles->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                 : QList<QWidget*>();
    if (strips.isEmpty())
        return;
    QWidget* strip = strips.first();
    const int height = strip->sizeHint().height();
    setViewportMargins(0, height, 0, 0);
    const QRect view = viewport()->geometry();
    m_titles->setGeometry(view.x(), view.y() - height, view.width(), height);
    strip->setGeometry(-horizontalScrollBar()->value(), 0, std::max(strip->width(), view.width()),
                       height);
}

void KeptScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeTitles();
}

void KeptScrollArea::holdPlaces(QWidget* root) {
    for (HeldPlace* place : heldPlacesUnder(root))
        place->hold();
}

void KeptScrollArea::restorePlaces(QWidget* root) {
    for (HeldPlace* place : heldPlacesUnder(root))
        place->release();
}

KeptScrollArea::Hold::Hold(QWidget* root)
    : m_root(root) {
    holdPlaces(root);
}

KeptScrollArea::Hold::~Hold() {
    if (m_root)
        restorePlaces(m_root);
}

void keepPlaceOf(QAbstractScrollArea* view) {
    new HeldPlace(view);
    keepPlaceThroughRedraws(view->verticalScrollBar());
    keepPlaceThroughRedraws(view->horizontalScrollBar());
}

void keepAcrossRedraws(QWidget* list, QWidget* owner) {
    new KeptList(list, owner);
    if (!list->parentWidget())
        setAside(list, owner);
}

bool setListsAside(QWidget* leaving) {
    if (const KeptList* own = keptListOf(leaving); own && own->owner()) {
        setAside(leaving, own->owner());
        return true;
    }
    for (QObject* found : leaving->findChildren<QObject*>(keptListName)) {
        const auto* marker = static_cast<KeptList*>(found);
        auto* list = static_cast<QWidget*>(marker->parent());
        if (!marker->owner() || leaving->isAncestorOf(marker->owner()))
            continue; // its owner goes too
        // A list inside another list kept across redraws stays in it.
        bool inner = false;
        for (QWidget* up = list->parentWidget(); up && up != leaving; up = up->parentWidget()) {
            if (keptListOf(up))
                inner = true;
        }
        if (!inner)
            setAside(list, marker->owner());
    }
    return false;
}

void retireLater(QWidget* widget) {
    if (setListsAside(widget))
        return;
    widget->hide();
    widget->deleteLater();
}

} // namespace velmora::app
