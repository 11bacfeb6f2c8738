// The shell's floating help button over every page of the workspace, against the local backend:
// on each route, as each staff role that may open it and as the platform operator, in a school
// whose lists run longer than the window, on each tab of the page, at 1366 by 768, 1366 by 600 and
// 420 by 800: at rest, as the page opens, and with every list scrolled to its end (as a user
// reaching for its last row does), no control a user can reach, nor a scroll bar, is under the help
// button.
#include "tests/app/widgets/help_button_reach.h"
#include "tests/app/widgets/hurried_user.h"

namespace velmora::test {
namespace {

class HelpButtonRoom : public HurriedUser {
protected:
    // Lists longer than the window shows, and nothing written.
    HelpButtonRoom() { longLists = true; }

    QWidget* helpButton() { return helpButtonOf(window); }

    // Scrolls every list of the page to its end, down and sideways, the outer ones first, as a
    // user reaching for the last rows does.
    void scrollToTheEnds() {
        // A list that builds its rows in sight drops those it scrolls away from, and the views
        // inside them (a drop-down's list) with them.
        QList<QPointer<QAbstractScrollArea>> areas;
        for (QAbstractScrollArea* area : window.page()->findChildren<QAbstractScrollArea*>())
            areas.append(area);
        for (const QPointer<QAbstractScrollArea>& area : areas) {
            if (!area || !area->isVisible() || qobject_cast<QHeaderView*>(area) ||
                qobject_cast<QPlainTextEdit*>(area) || qobject_cast<QTextEdit*>(area))
                continue;
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                bar->setValue(bar->maximum());
            // Rows a long list builds as it scrolls come in, and the lists inside them.
            ASSERT_TRUE(layoutSettles(&window.window));
        }
    }

    // The controls of the page under the help button, each named, with where it was.
    QStringList controlsUnderTheButton(const std::string& where) {
        QStringList under;
        QWidget* help = helpButton();
        if (!help)
            return under;
        const QRect button = shownPart(help, help->rect());
        for (QWidget* widget : window.page()->findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
                for (int index = 0; index < tabs->count(); ++index) {
                    if (shownPart(tabs, tabs->tabRect(index)).intersects(button))
                        under.append(QString::fromStdString(where) + QStringLiteral(": tab ") +
                                     tabs->tabText(index));
                }
                continue;
            }
            const auto* bar = qobject_cast<QScrollBar*>(widget);
            const bool scrolls = bar && bar->isEnabled() && bar->maximum() > bar->minimum();
            if ((isControl(widget) || scrolls) &&
                shownPart(widget, widget->rect()).intersects(button))
                under.append(QString::fromStdString(where) + QStringLiteral(": ") +
                             (bar ? QStringLiteral("a scroll bar") : controlName(widget)));
        }
        return under;
    }

    // The page and each tab of the tab bars it shows, at rest and with every list at its end.
    void expectRoomAt(QSize size) {
        window.resize(size.width(), size.height());
        settle();
        ASSERT_NO_FATAL_FAILURE(backToThePage());
        QList<QTabBar*> bars;
        for (QTabBar* bar : window.page()->findChildren<QTabBar*>()) {
            if (bar->isVisible())
                bars.append(bar);
        }
        QStringList under;
        const std::string at =
            std::to_string(size.width()) + " by " + std::to_string(size.height());
        under += controlsUnderTheButton(at + ", at rest");
        ASSERT_NO_FATAL_FAILURE(scrollToTheEnds());
        under += controlsUnderTheButton(at);
        for (QTabBar* bar : bars) {
            for (int index = 0; index < bar->count(); ++index) {
                if (!bar->isTabEnabled(index) || index == bar->currentIndex())
                    continue;
                bar->setCurrentIndex(index);
                settle();
                const std::string tab = at + ", tab " + bar->tabText(index).toStdString();
                under += controlsUnderTheButton(tab + ", at rest");
                ASSERT_NO_FATAL_FAILURE(scrollToTheEnds());
                under += controlsUnderTheButton(tab);
            }
        }
        EXPECT_EQ(under.join(QLatin1Char('\n')).toStdString(), "")
            << "under the help button at " << at;
    }

    void expectRoom() {
        if (!window.shell())
            GTEST_SKIP() << "no help button outside the workspace";
        ASSERT_NE(helpButton(), nullptr);
        for (const QSize size : {QSize(1366, 768), QSize(1366, 600), QSize(420, 800)})
            ASSERT_NO_FATAL_FAILURE(expectRoomAt(size));
    }
};

TEST_P(HelpButtonRoom, NoControlIsUnderTheHelpButtonAtRestNorAtAnyListsEnd) {
    ASSERT_NO_FATAL_FAILURE(expectRoom());
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, HelpButtonRoom, ::testing::ValuesIn(everyStaffVisit()),
                         nameOf);

class OperatorHelpButtonRoom : public HelpButtonRoom {};

TEST_P(OperatorHelpButtonRoom, NoControlIsUnderTheHelpButtonAtRestNorAtAnyListsEnd) {
    ASSERT_NO_FATAL_FAILURE(expectRoom());
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, OperatorHelpButtonRoom,
                         ::testing::ValuesIn(everyOperatorVisit()), nameOf);

} // namespace
} // namespace velmora::test
