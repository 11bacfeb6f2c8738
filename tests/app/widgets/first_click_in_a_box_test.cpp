// The first click into a box of its own height that the page scrolls to (box_in_page.h), against
// the local backend: on every route, as each staff role that may open it, in a school whose lists
// run longer than the window, on the page and each of its tabs, at 1366 by 768 and at 420 by 800.
// With each such box standing partly out of view, below the window's foot and then above its top,
// one click on a button of the box that the user sees acts, and the page stands still under the
// pointer through the click and after it: the button is where it was clicked. A route whose box
// holds buttons where the walk finds none to click fails, and so does a visit whose page shows
// such a box where the walk finds no box at all.
#include "tests/app/widgets/help_button_reach.h"
#include "tests/app/widgets/hurried_user.h"

namespace velmora::test {
namespace {

// The visits whose page shows a box with buttons to click: the register's marks, the staff tabs'
// "Record leave", "All present" and rows.
bool showsButtonsInABox(const Visit& visit) {
    const QList<std::pair<QString, QString>> visits{
        {QStringLiteral("admin"), app::paths::attendance},
        {QStringLiteral("teacher"), app::paths::attendance},
        {QStringLiteral("admin"), app::paths::staff}};
    return visits.contains({visit.role, visit.path});
}

class FirstClickInABox : public ThemedHurriedUser {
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

    // Whether box holds a button a user could click, scrolled into its view or not.
    static bool holdsButtons(QWidget* box) {
        const QList<QAbstractButton*> buttons = box->findChildren<QAbstractButton*>();
        return std::any_of(buttons.cbegin(), buttons.cend(), [](QAbstractButton* button) {
            return button->isVisible() && isControl(button) &&
                   !qobject_cast<QLineEdit*>(button->parentWidget());
        });
    }

    // Scrolls the page until box stands partly out of view with a button of it in sight: its top
    // at the middle of what the page shows, or higher, or its bottom there, or lower (a box that
    // opens with a search above its rows). The button; null where the page cannot show it so.
    QAbstractButton* standPartlyOutOfView(QWidget* box, bool below) {
        QScrollArea* page = pageOf(box);
        if (!page || !page->widget())
            return nullptr;
        const int height = page->viewport()->height();
        for (const int part : {2, 3, 4, 6}) {
            const int top = box->mapTo(page->widget(), QPoint(0, 0)).y();
            page->verticalScrollBar()->setValue(
                below ? top - height / part : top + box->height() - height + height / part);
            EXPECT_TRUE(layoutSettles(&window.window));
            const QRect shown(box->mapTo(page->viewport(), QPoint(0, 0)), box->size());
            const QRect view = page->viewport()->rect();
            if (!shown.intersects(view) || view.contains(shown))
                return nullptr;
            if (QAbstractButton* button = buttonInSight(box))
                return button;
        }
        return nullptr;
    }

    // One click on a button in sight in each box of the place, standing below and above the view.
    void clickInTheBoxes(const QString& at) {
        const qsizetype boxes = boxesShown().size();
        m_boxes += boxes;
        for (qsizetype index = 0; index < boxes; ++index) {
            bool tried = false;
            bool buttons = false;
            for (const bool below : {true, false}) {
                const QList<QWidget*> shown = boxesShown();
                if (index >= shown.size())
                    break;
                QWidget* box = shown.at(index);
                buttons = buttons || holdsButtons(box);
                QAbstractButton* button = standPartlyOutOfView(box, below);
                if (!button)
                    continue;
                tried = true;
                ++m_clicks;
                const QString step = at +
                                     (below ? QStringLiteral(", box below the foot")
                                            : QStringLiteral(", box above the top")) +
                                     QStringLiteral(": a click on ") + nameOfButton(button);
                // The window in front, as under a user's hand.
                window.window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
                const QPointer<QAbstractButton> clickedOn(button);
                const QPoint where = button->mapTo(&window.window, QPoint(0, 0));
                QSignalSpy clicked(button, &QAbstractButton::clicked);
                clickWhereItStands(button);
                if (clicked.count() != 1)
                    m_faults.append(step + QStringLiteral(" did nothing"));
                // What the click leads to (a dialog, a row marked) has had its turn; the button,
                // where it still stands, stands where it was clicked.
                ASSERT_TRUE(layoutSettles(&window.window));
                if (clickedOn && clickedOn->isVisible() &&
                    clickedOn->mapTo(&window.window, QPoint(0, 0)) != where)
                    m_faults.append(step + QStringLiteral(" moved the page under the pointer"));
                settle();
                ASSERT_NO_FATAL_FAILURE(backToThePage());
            }
            if (buttons && !tried)
                m_faults.append(at + QStringLiteral(": a box with buttons, and none to click"));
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
    qsizetype m_boxes = 0;
    QStringList m_faults;
};

TEST_P(FirstClickInABox, OneClickOnAButtonOfABoxPartlyOutOfViewActs) {
    for (const QSize size : {QSize(1366, 768), QSize(420, 800)})
        ASSERT_NO_FATAL_FAILURE(walkAt(size));
    RecordProperty("clicks", m_clicks);
    if (showsButtonsInABox(GetParam())) {
        EXPECT_GT(m_boxes, 0) << "no box found on a page that shows one";
        EXPECT_GT(m_clicks, 0) << "no button of a box clicked";
    }
    EXPECT_EQ(m_faults.join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, FirstClickInABox, ::testing::ValuesIn(everyStaffVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
