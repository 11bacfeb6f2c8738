#include "app/widgets/box_in_page.h"

#include "app/widgets/bring_into_view.h"
#include "app/widgets/focus_reveal.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace velmora::app {

namespace {

const char* const standsInPageName = "standsInPage";
// Room kept above the box when the page brings it into view from below.
constexpr int kTopRoom = 8;

// The page's scroll area around widget: the nearest that scrolls down and whose viewport holds it.
QAbstractScrollArea* pageAround(const QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
        if (area && area->viewport() == up &&
            area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            return area;
    }
    return nullptr;
}

// The wheel over the boxes of the whole application; installed once, with the first box.
class BoxWheelRule : public QObject {
public:
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

class BoxInPage : public QObject {
public:
    BoxInPage(QWidget* box, int height)
        : QObject(box)
        , m_box(box)
        , m_height(height) {
        BoxWheelRule::install();
        setObjectName(QString::fromLatin1(standsInPageName));
        box->setProperty(standsInPageName, true);
        box->setFixedHeight(height);
        box->installEventFilter(this);
        // A click acts on what the user sees where it stands; Tab brings the box whole.
        revealOnFocus(box, AfterAClick::Stay, [self = QPointer<BoxInPage>(this)](QWidget*) {
            if (self)
                self->reveal();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == m_box)
                follow(pageAround(m_box));
            break;
        case QEvent::ParentChange:
            if (watched == m_box)
                follow(pageAround(m_box));
            break;
        case QEvent::Resize:
            if (m_page && watched == m_page->viewport())
                fit();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

public:
    void bringIntoView() { reveal(); }

    QScrollBar* pageBar() const { return m_page ? m_page->verticalScrollBar() : nullptr; }

    void setHeight(int height) {
        m_height = height;
        fit();
    }

    // Scrolls the page by one turn of the wheel, down for positive pixels, no further than
    // brings the box into view (as much of it as the page's window holds) where it stands cut
    // by the window's edge on that side; false when that moves nothing.
    bool bringIntoViewBy(int pixels) {
        if (!m_page || !m_box->isVisible() || pixels == 0)
            return false;
        const int top = m_box->mapTo(m_page->viewport(), QPoint(0, 0)).y();
        const int bottom = top + m_box->height();
        const int shown = m_page->viewport()->height() - helpButtonRoomIn(m_page);
        int move = 0;
        if (pixels > 0 && bottom > shown)
            move = std::max(0, std::min({pixels, bottom - shown, top - kTopRoom}));
        else if (pixels < 0 && top < 0)
            move = std::min(0, std::max({pixels, top - kTopRoom, bottom - shown}));
        QScrollBar* bar = m_page->verticalScrollBar();
        const int before = bar->value();
        bar->setValue(std::clamp(before + move, bar->minimum(), bar->maximum()));
        return bar->value() != before;
    }

private:
    void follow(QAbstractScrollArea* page) {
        if (page == m_page)
            return;
        if (m_page)
            m_page->viewport()->removeEventFilter(this);
        m_page = page;
        if (m_page)
            m_page->viewport()->installEventFilter(this);
        fit();
    }

    // The band of the page's window the box stands in whole: below a little room at the top, and
    // above the help button's corner where the page's window reaches it (in the shell it never
    // does: the shell keeps the button's room beside or under the page).
    int band() const {
        return m_page ? m_page->viewport()->height() - kTopRoom - helpButtonRoomIn(m_page)
                      : m_height;
    }

    void fit() {
        const int height = std::max(std::min(m_height, band()), std::min(m_height, 120));
        if (m_box->height() != height || m_box->minimumHeight() != height)
            m_box->setFixedHeight(height);
    }

    bool wholeInView() const {
        if (!m_page)
            return true;
        const QRect shown(m_box->mapTo(m_page->viewport(), QPoint(0, 0)), m_box->size());
        return m_page->viewport()->rect().contains(shown);
    }

    void reveal() {
        // Laid out first: a box just shown or grown stands where its layouts put it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!m_page || wholeInView())
            return;
        QScrollBar* bar = m_page->verticalScrollBar();
        const int top = m_box->mapTo(m_page->viewport(), QPoint(0, 0)).y();
        const int bottom = top + m_box->height();
        const int shown = m_page->viewport()->height() - helpButtonRoomIn(m_page);
        int move = 0;
        if (top < kTopRoom)
            move = top - kTopRoom;
        else if (bottom > shown)
            move = std::min(bottom - shown, top - kTopRoom);
        bar->setValue(std::clamp(bar->value() + move, bar->minimum(), bar->maximum()));
    }

    QWidget* m_box;
    int m_height;
    QPointer<QAbstractScrollArea> m_page;
};

BoxInPage* standingOf(const QWidget* box) {
    return static_cast<BoxInPage*>(box->findChild<QObject*>(QString::fromLatin1(standsInPageName),
                                                            Qt::FindDirectChildrenOnly));
}

void BoxWheelRule::install() {
    const QString name = QStringLiteral("boxWheelRule");
    if (qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* rule = new BoxWheelRule(qApp);
    rule->setObjectName(name);
    qApp->installEventFilter(rule);
}

bool BoxWheelRule::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint delta = wheel->angleDelta();
    if (delta.y() == 0 || std::abs(delta.x()) > std::abs(delta.y()) ||
        (wheel->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)))
        return QObject::eventFilter(watched, event);
    // The page of each box around the widget under the pointer, the innermost first, scrolls by
    // what one turn scrolls a list, as its own bar would.
    for (auto* up = static_cast<QWidget*>(watched); up && !up->isWindow();
         up = up->parentWidget()) {
        BoxInPage* standing = up->property(standsInPageName).toBool() ? standingOf(up) : nullptr;
        if (!standing)
            continue;
        const QScrollBar* bar = standing->pageBar();
        if (!bar)
            continue;
        const int notch =
            std::min(bar->pageStep(), QApplication::wheelScrollLines() * bar->singleStep());
        const double turned = -delta.y() / 120.0 * notch;
        const int pixels = turned > 0 ? std::max(1, int(std::lround(turned)))
                                      : std::min(-1, int(std::lround(turned)));
        if (standing->bringIntoViewBy(pixels)) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace

void standInPage(QWidget* box, int height) {
    if (BoxInPage* standing = standingOf(box))
        standing->setHeight(height);
    else
        new BoxInPage(box, height);
}

void bringBoxIntoView(QWidget* widget) {
    for (QWidget* up = widget; up && !up->isWindow(); up = up->parentWidget()) {
        if (BoxInPage* standing = standingOf(up)) {
            standing->bringIntoView();
            return;
        }
    }
}

void bringRowIntoSight(QScrollArea* list, QWidget* row) {
    // The row just built stands where the list's layouts put it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    bringIntoView(list, row, 0, 8);
    const QAbstractScrollArea* page = pageAround(list);
    if (!page)
        return;
    // The part of the list's window that the page's window shows, in the page's window.
    const int listTop = list->viewport()->mapTo(page->viewport(), QPoint(0, 0)).y();
    const int sightTop = std::max(listTop, 0);
    const int sightBottom = std::min(listTop + list->viewport()->height(),
                                     page->viewport()->height() - helpButtonRoomIn(page));
    if (sightBottom <= sightTop)
        return;
    const int top = row->mapTo(page->viewport(), QPoint(0, 0)).y();
    const int bottom = top + row->height();
    int move = 0;
    if (bottom > sightBottom)
        move = std::min(bottom - sightBottom, top - sightTop);
    else if (top < sightTop)
        move = top - sightTop;
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(std::clamp(bar->value() + move, bar->minimum(), bar->maximum()));
}

bool standsInPage(const QWidget* widget) {
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
        if (up->property(standsInPageName).toBool())
            return true;
        if (up->isWindow())
            break;
    }
    return false;
}

} // namespace velmora::app
