// The first click into a box of its own height that the page scrolls to (box_in_page.h), against
// the local backend: on every route, as each staff role that may open it, in a school whose lists
// run longer than the window, on the page and each of its tabs, at 1366 by 768 and at 420 by 800.
// With each such box standing partly out of view, below the window's foot and then above its top,
// one click on a button of the box that the user sees acts: the press and its release at the same
// point of the window meet the same button, whatever the page does as the button takes the focus.
#include "tests/app/widgets/help_button_reach.h"
#include "tests/app/widgets/hurried_user.h"

namespace velmora::test {
namespace {

// The page's scroll area around widget: the nearest that scrolls down and whose viewport holds it.
QScrollArea* pageAround(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up->parentWidget());
        if (area && area->viewport() == up &&
            area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            return area;
    }
    return nullptr;
}

class FirstClickInABox : public HurriedUser {
protected:
    // Lists longer than the window shows, in boxes the page cannot show whole at once.
    FirstClickInABox() { longLists = true; }

    QList<QWidget*> boxesShown() const {
        QList<QWidget*> boxes;
        for (QWidget* widget : window.page()->findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->property("standsInPage").toBool())
                boxes.append(widget);
        }
        return boxes;
    }

    // A button of box that the user sees whole and can click.
    static QAbstractButton* buttonInSight(QWidget* box) {
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            // Not the icon of a text field.
            if (button->isVisible() && isControl(button) && drawnInView(button) &&
                reachable(button) && !qobject_cast<QLineEdit*>(button->parentWidget()))
                return button;
        }
        return nullptr;
    }

    // Scrolls the page until box stands partly out of view: its top in the middle of what the page
    // shows, or its bottom there. False where the page cannot show it so.
    bool standPartlyOutOfView(QWidget* box, bool below) {
        QScrollArea* page = pageAround(box);
        if (!page || !page->widget())
            return false;
        const int middle = page->viewport()->height() / 2;
        const int top = box->mapTo(page->widget(), QPoint(0, 0)).y();
        page->verticalScrollBar()->setValue(below ? top - middle : top + box->height() - middle);
        EXPECT_TRUE(layoutSettles(&window.window));
        const QRect shown(box->mapTo(page->viewport(), QPoint(0, 0)), box->size());
        const QRect view = page->viewport()->rect();
        return shown.intersects(view) && !view.contains(shown);
    }

    // One click on a button in sight in each box of the place, standing below and above the view.
    void clickInTheBoxes(const QString& at) {
        const qsizetype boxes = boxesShown().size();
        for (qsizetype index = 0; index < boxes; ++index) {
            for (const bool below : {true, false}) {
                const QList<QWidget*> shown = boxesShown();
                if (index >= shown.size())
                    break;
                QWidget* box = shown.at(index);
                if (!standPartlyOutOfView(box, below))
                    continue;
                QAbstractButton* button = buttonInSight(box);
                if (!button)
                    continue;
                ++m_clicks;
                const QString name = nameOfButton(button);
                // The window in front, as under a user's hand.
                window.window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
                QSignalSpy clicked(button, &QAbstractButton::clicked);
                clickWhereItStands(button);
                if (clicked.count() != 1)
                    m_faults.append(at +
                                    (below ? QStringLiteral(", box below the foot")
                                           : QStringLiteral(", box above the top")) +
                                    QStringLiteral(": a click on ") + name +
                                    QStringLiteral(" did nothing"));
                settle();
                ASSERT_NO_FATAL_FAILURE(backToThePage());
            }
        }
    }

    // The page and each tab of the tab bars it shows.
    void walkAt(QSize size) {
        window.resize(size.width(), size.height());
        settle();
        ASSERT_NO_FATAL_FAILURE(backToThePage());
        const QString at = QStringLiteral("%1 by %2").arg(size.width()).arg(size.height());
        ASSERT_NO_FATAL_FAILURE(clickInTheBoxes(at));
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
                    clickInTheBoxes(at + QStringLiteral(", tab ") + bar->tabText(index)));
            }
        }
    }

    int m_clicks = 0;
    QStringList m_faults;
};

TEST_P(FirstClickInABox, OneClickOnAButtonOfABoxPartlyOutOfViewActs) {
    for (const QSize size : {QSize(1366, 768), QSize(420, 800)})
        ASSERT_NO_FATAL_FAILURE(walkAt(size));
    RecordProperty("clicks", m_clicks);
    EXPECT_EQ(m_faults.join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, FirstClickInABox, ::testing::ValuesIn(everyStaffVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
