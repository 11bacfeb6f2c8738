#include "app/widgets/box_in_page.h"

#include "app/widgets/bring_into_view.h"
#include "app/widgets/focus_reveal.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>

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

class BoxInPage : public QObject {
public:
    BoxInPage(QWidget* box, int height)
        : QObject(box)
        , m_box(box)
        , m_height(height) {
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

    void setHeight(int height) {
        m_height = height;
        fit();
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

} // namespace

void standInPage(QWidget* box, int height) {
    auto* standing = static_cast<BoxInPage*>(box->findChild<QObject*>(
        QString::fromLatin1(standsInPageName), Qt::FindDirectChildrenOnly));
    if (standing)
        standing->setHeight(height);
    else
        new BoxInPage(box, height);
}

void bringBoxIntoView(QWidget* widget) {
    for (QWidget* up = widget; up && !up->isWindow(); up = up->parentWidget()) {
        auto* standing = static_cast<BoxInPage*>(up->findChild<QObject*>(
            QString::fromLatin1(standsInPageName), Qt::FindDirectChildrenOnly));
        if (standing) {
            standing->bringIntoView();
            return;
        }
    }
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
