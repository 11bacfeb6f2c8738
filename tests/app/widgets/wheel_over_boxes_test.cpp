// The wheel over the boxes of their own height that the pages' lists scroll in (a register, a
// table, a tab's list, the library's catalogue), against the local backend: on every route, as
// each staff role that may open it and as the platform operator, in a school whose lists run
// longer than the window, on the page and each of its tabs, at 1366 by 768, 1366 by 600 and 420
// by 800. With the box's top in the middle of the window and the pointer held still near it, the
// wheel turns down, notch after notch, until nothing moves, and then up until nothing moves. A
// notch over a box that the window's edge cuts on the side the wheel turns towards scrolls the
// page and no list, no further than brings the box into view; each other notch scrolls the list
// under the pointer while it can go that way and else the page; never the page the other way nor
// further than one notch scrolls it; the page reaches its end, and then its top.
#include "app/widgets/bring_into_view.h"
#include "tests/app/widgets/help_button_reach.h"
#include "tests/app/widgets/hurried_user.h"

namespace velmora::test {
namespace {

// The visits whose page shows a box of its own height: a walk that finds none there has lost its
// way, not passed.
bool showsABox(const Visit& visit) {
    const QList<std::pair<QString, QString>> visits{
        {QStringLiteral("admin"), app::paths::results},
        {QStringLiteral("teacher"), app::paths::results},
        {QStringLiteral("admin"), app::paths::attendance},
        {QStringLiteral("teacher"), app::paths::attendance},
        {QStringLiteral("admin"), app::paths::staff},
        {QStringLiteral("admin"), app::paths::library}};
    return visits.contains({visit.role, visit.path});
}

// More notches than any page and its lists take from one end to the other.
constexpr int kMostNotches = 400;

// The scroll areas that hold point of window, the innermost first, up to (without) outermost.
QList<QAbstractScrollArea*> areasAt(QWidget* window, QPoint point,
                                    const QAbstractScrollArea* outermost) {
    QList<QAbstractScrollArea*> areas;
    for (QWidget* up = window->childAt(point); up && up != outermost; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
            areas.append(area);
    }
    return areas;
}

// Where the bars that may scroll under the pointer stand.
QList<int> placesOf(const QList<QScrollBar*>& bars) {
    QList<int> places;
    for (const QScrollBar* bar : bars)
        places.append(bar->value());
    return places;
}

class WheelOverBoxes : public ThemedHurriedUser {
protected:
    // Lists longer than the window shows, in boxes the page cannot show whole at once.
    WheelOverBoxes() { longLists = true; }

    // A catalogue longer than the library's tab shows.
    void furnishMore() override {
        if (const DashboardSchool* made = school())
            TestBackend::get().sql(
                QStringLiteral("INSERT INTO public.library_books (school_id, title, total_copies, "
                               "available_copies) SELECT $1::uuid, 'Walk Book ' || lpad(n::text, "
                               "2, '0'), 1, 1 FROM generate_series(1, 40) n RETURNING id"),
                {made->school.id});
    }

    // The box of its own height that point of the window stands in, in page; null when none.
    QWidget* boxAt(QPoint point, const QScrollArea* page) const {
        QWidget* under = window.window.childAt(point);
        for (QWidget* up = under; up && up != page; up = up->parentWidget()) {
            if (up->property("standsInPage").toBool() && pageOf(up) == page)
                return up;
        }
        return nullptr;
    }

    // Whether page's window cuts box on the side a notch turns towards (below for a notch
    // towards the user, below zero) while the page can still go that way.
    static bool cutAhead(const QWidget* box, const QScrollArea* page, int notch) {
        const QScrollBar* bar = page->verticalScrollBar();
        const int top = box->mapTo(page->viewport(), QPoint(0, 0)).y();
        const int bottom = top + box->height();
        const int shown = page->viewport()->height() - app::helpButtonRoomIn(page);
        return notch < 0 ? bottom > shown && top > 0 && bar->value() < bar->maximum()
                         : top < 0 && bottom < shown && bar->value() > bar->minimum();
    }

    // Whether page's window cuts box on the side a notch turns away from.
    static bool cutBehind(const QWidget* box, const QScrollArea* page, int notch) {
        const int top = box->mapTo(page->viewport(), QPoint(0, 0)).y();
        const int bottom = top + box->height();
        const int shown = page->viewport()->height() - app::helpButtonRoomIn(page);
        return notch < 0 ? top < 0 : bottom > shown;
    }

    QList<QWidget*> boxesShown() const {
        QList<QWidget*> boxes;
        for (QWidget* widget : window.page()->findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->property("standsInPage").toBool())
                boxes.append(widget);
        }
        return boxes;
    }

    // The page's own scroll area around box: the outermost of the page that holds it.
    QScrollArea* pageOf(QWidget* box) const {
        QScrollArea* page = nullptr;
        for (QWidget* up = box->parentWidget(); up && up != window.page()->parentWidget();
             up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up))
                page = area;
        }
        return page;
    }

    // Where the rows of box scroll: its first list shown that scrolls down, else the box.
    static QWidget* rowsOf(QWidget* box) {
        QList<QAbstractScrollArea*> areas = box->findChildren<QAbstractScrollArea*>();
        if (auto* own = qobject_cast<QAbstractScrollArea*>(box))
            areas.prepend(own);
        for (QAbstractScrollArea* area : areas) {
            if (area->isVisible() && area->verticalScrollBar()->maximum() > 0)
                return area->viewport();
        }
        return box;
    }

    void fault(const QString& step, const QString& what) {
        const QString fault = step + QStringLiteral(": ") + what;
        if (!m_faults.contains(fault))
            m_faults.append(fault);
    }

    // Turns the wheel at point one way until a notch moves nothing, judging each notch.
    void turnUntilNothingMoves(QScrollArea* page, QPoint point, int notch, const QString& step) {
        QWidget* shown = &window.window;
        QScrollBar* pageBar = page->verticalScrollBar();
        const int reach =
            std::min(pageBar->pageStep(), QApplication::wheelScrollLines() * pageBar->singleStep());
        for (int notches = 0; notches < kMostNotches; ++notches) {
            // What stands under the pointer now, and which way each of its lists may still go.
            QList<QScrollBar*> bars;
            bool underCanGo = false;
            for (QAbstractScrollArea* area : areasAt(shown, point, page)) {
                QScrollBar* down = area->verticalScrollBar();
                bars += {down, area->horizontalScrollBar()};
                if (notch < 0 ? down->value() < down->maximum() : down->value() > down->minimum())
                    underCanGo = true;
            }
            if (auto* bar = qobject_cast<QScrollBar*>(shown->childAt(point)))
                bars.append(bar);
            QWidget* box = boxAt(point, page);
            const bool cut = box && cutAhead(box, page, notch);
            const bool behind = box && cutBehind(box, page, notch);
            const QList<int> before = placesOf(bars);
            const int pageBefore = pageBar->value();
            wheelAt(shown, point, notch);
            const int moved = pageBar->value() - pageBefore;
            const bool underMoved = placesOf(bars) != before;
            if (moved == 0 && !underMoved) {
                if (notch < 0 ? pageBar->value() < pageBar->maximum()
                              : pageBar->value() > pageBar->minimum())
                    fault(step, QStringLiteral("a notch moved nothing with the page at %1 of %2")
                                    .arg(pageBar->value())
                                    .arg(pageBar->maximum()));
                return;
            }
            // A notch towards the user (below zero) takes the page down, its bar's value up.
            if (moved != 0 && (moved > 0) != (notch < 0))
                fault(step, QStringLiteral("the page jumped back %1 px").arg(std::abs(moved)));
            else if (std::abs(moved) > reach)
                fault(step, QStringLiteral("the page jumped %1 px for one notch").arg(moved));
            if (cut) {
                ++m_brought;
                if (underMoved)
                    fault(step,
                          QStringLiteral("a list scrolled in a box cut by the window's edge"));
                if (moved == 0)
                    fault(step, QStringLiteral("the page left a box cut by the window's edge"));
                else if (!behind && box && cutBehind(box, page, notch))
                    fault(step, QStringLiteral("the page went past the box it brought into view"));
            } else if (moved != 0 && underCanGo) {
                fault(step, QStringLiteral("the page moved while the list under the pointer could "
                                           "still scroll"));
            }
        }
        fault(step, QStringLiteral("the wheel never came to an end"));
    }

    // Down over box to the page's end and back up to its top.
    void wheelDownAndUp(QWidget* box, const QString& at) {
        QScrollArea* page = pageOf(box);
        ASSERT_NE(page, nullptr) << at.toStdString() << ": a box outside any page";
        // The page and every list in it at their tops, then the box's top in the middle of the
        // window, where the page can put it.
        for (QAbstractScrollArea* area : window.page()->findChildren<QAbstractScrollArea*>()) {
            area->verticalScrollBar()->setValue(0);
            area->horizontalScrollBar()->setValue(0);
        }
        ASSERT_TRUE(layoutSettles(&window.window));
        QWidget* rows = rowsOf(box);
        const int middle = page->viewport()->height() / 2;
        page->verticalScrollBar()->setValue(rows->mapTo(page->widget(), QPoint(0, 0)).y() - middle);
        ASSERT_TRUE(layoutSettles(&window.window));
        // Near the top of the rows, where the user's hand reaches them.
        const QRect shown = shownPart(rows, rows->rect());
        if (shown.isEmpty()) {
            fault(at, QStringLiteral("the box's rows are out of sight"));
            return;
        }
        const QPoint point(shown.center().x(), shown.top() + std::min(20, shown.height() / 2));
        ++m_boxes;
        turnUntilNothingMoves(page, point, -1, at + QStringLiteral(", down"));
        const QScrollBar* bar = page->verticalScrollBar();
        if (bar->value() != bar->maximum())
            fault(at, QStringLiteral("the page stopped at %1 of %2 going down")
                          .arg(bar->value())
                          .arg(bar->maximum()));
        turnUntilNothingMoves(page, point, 1, at + QStringLiteral(", up"));
        if (bar->value() != bar->minimum())
            fault(at, QStringLiteral("the page never reached its top: it stopped at %1")
                          .arg(bar->value()));
    }

    void wheelOverTheBoxes(const QString& at) {
        const qsizetype count = boxesShown().size();
        for (qsizetype index = 0; index < count; ++index) {
            const QList<QWidget*> shown = boxesShown();
            if (index < shown.size())
                ASSERT_NO_FATAL_FAILURE(wheelDownAndUp(shown.at(index), at));
        }
    }

    // The page and each tab of the tab bars it shows.
    void walkAt(QSize size) {
        window.resize(size.width(), size.height());
        settle();
        ASSERT_NO_FATAL_FAILURE(backToThePage());
        const QString at = QStringLiteral("%1 by %2").arg(size.width()).arg(size.height());
        ASSERT_NO_FATAL_FAILURE(wheelOverTheBoxes(at));
        QList<QPointer<QTabBar>> bars;
        for (QTabBar* bar : window.page()->findChildren<QTabBar*>()) {
            if (bar->isVisible())
                bars.append(bar);
        }
        for (const QPointer<QTabBar>& bar : bars) {
            for (int index = 0; bar && index < bar->count(); ++index) {
                if (!bar->isTabEnabled(index) || index == bar->currentIndex())
                    continue;
                bar->setCurrentIndex(index);
                settle();
                ASSERT_NO_FATAL_FAILURE(
                    wheelOverTheBoxes(at + QStringLiteral(", tab ") + bar->tabText(index)));
            }
        }
    }

    void walk() {
        for (const QSize size : {QSize(1366, 768), QSize(1366, 600), QSize(420, 800)})
            ASSERT_NO_FATAL_FAILURE(walkAt(size));
        RecordProperty("boxes", m_boxes);
        RecordProperty("brought", m_brought);
        if (showsABox(GetParam())) {
            EXPECT_GT(m_boxes, 0) << "no box found to turn the wheel over";
            EXPECT_GT(m_brought, 0) << "no box found cut by the window's edge";
        }
        EXPECT_EQ(m_faults.join(QLatin1Char('\n')).toStdString(), "");
    }

    int m_boxes = 0;
    // Notches turned over a box cut by the window's edge.
    int m_brought = 0;
    QStringList m_faults;
};

TEST_P(WheelOverBoxes, TheWheelScrollsTheListThenThePageAndReachesTheTop) {
    ASSERT_NO_FATAL_FAILURE(walk());
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, WheelOverBoxes, ::testing::ValuesIn(everyStaffVisit()),
                         nameOf);

class OperatorWheelOverBoxes : public WheelOverBoxes {};

TEST_P(OperatorWheelOverBoxes, TheWheelScrollsTheListThenThePageAndReachesTheTop) {
    ASSERT_NO_FATAL_FAILURE(walk());
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, OperatorWheelOverBoxes,
                         ::testing::ValuesIn(everyOperatorVisit()), nameOf);

} // namespace
} // namespace velmora::test
