#pragma once

#include "tests/app/widgets/hurried_user.h"

namespace velmora::test {

// The lists a reload may lose the place of: the scroll areas and views of the page that scroll
// now, either way, the page's own column first, then the lists that scroll inside it. Text fields
// and the headings of a table, which follows its view, are no lists.
QList<QAbstractScrollArea*> scrollingLists(QWidget* page);

QAbstractScrollArea* nearestList(QWidget* widget);

// Whether rect of widget (in widget's coordinates) is drawn whole where the window shows it:
// inside widget and inside every widget that holds it.
bool drawnWhole(const QWidget* widget, const QRect& rect);

// A text as a list draws it: a label, a cell of a view or a heading of a table's column.
struct DrawnText {
    QString text;
    const QWidget* on; // what draws it
    QRect at;          // where, in on's coordinates
};

// The texts a view of rows draws: its cells and, for a table, the headings of its columns.
QList<DrawnText> textsOfView(const QAbstractItemView* view);

// Every text the page draws: its labels and the texts of its views.
QList<DrawnText> textsOnThePage(QWidget* page);

// The ways a list scrolls.
enum class Way { Down, Sideways };

bool scrolls(const QAbstractScrollArea* list, Way way);

// The lists of the page that scroll the way given now.
QList<QAbstractScrollArea*> listsScrolling(QWidget* page, Way way);

// The text a user reads at the far end of list, scrolled to it: the lowest text drawn whole in
// view in it (not in a list inside it), or the one farthest right, that no other text of the page
// repeats.
QString textAtTheEnd(QWidget* page, QAbstractScrollArea* list, Way way);

// Whether a text of the page that reads text is drawn whole in view; shown tells whether the page
// draws it at all.
bool textInView(QWidget* page, const QString& text, bool* shown);

// A row's control as a user works it: its name and what doing it takes.
struct Control {
    QString name;
    std::function<void()> work;
};

// The controls of the row that shows text: each button, each entry of a button's menu, and each
// drop-down (given its next choice), in reading order.
QList<Control> controlsOfRow(QWidget* page, const QString& text);

// The same walk in a school whose lists run longer than the window shows, with every write let
// through: the lists are reloaded for real.
class HurriedUserOnLongLists : public HurriedUser {
protected:
    HurriedUserOnLongLists() {
        refuseWrites = false;
        longLists = true;
    }

    // Scrolls every list of the page that scrolls down to its end, the page's column first, as a
    // user reaching for the last rows would, and answers the row each list shows at its foot.
    QStringList scrollToTheEnds() {
        for (QAbstractScrollArea* list : listsScrolling(window.page(), Way::Down))
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        EXPECT_TRUE(layoutSettles(&window.window));
        QStringList rows;
        for (QAbstractScrollArea* list : listsScrolling(window.page(), Way::Down)) {
            const QString row = textAtTheEnd(window.page(), list, Way::Down);
            if (!row.isEmpty())
                rows.append(row);
        }
        return rows;
    }

    // Fails for each text that is still on the page but no longer in view. A text that is gone
    // (changed by what was done, or on a page shown over this one) says nothing.
    void expectStillInView(const QStringList& texts, const QString& done) {
        for (const QString& text : texts) {
            bool shown = false;
            const bool inView = textInView(window.page(), text, &shown);
            EXPECT_TRUE(inView || !shown)
                << text.toStdString() << " went out of view after " << done.toStdString();
        }
    }

    // Answers whatever the last step opened as a user in a hurry would: a form saved as it
    // stands, a question with its safe answer; then waits until the page has done with it.
    void finishWhatItOpened() {
        settle();
        if (ModalOverlay* dialog = openDialog(&window.window)) {
            QPushButton* ahead = isQuestion(dialog) ? nullptr : goingAhead(dialog);
            if (ahead)
                clickWidget(ahead);
            else
                dialog->done(QDialog::Rejected);
            settle();
        }
        for (int tries = 0; tries < 5 && openDialog(&window.window); ++tries) {
            openDialog(&window.window)->done(QDialog::Rejected);
            settle();
        }
        EXPECT_TRUE(layoutSettles(&window.window));
    }

    // The tab bars of the page, each with its number of tabs.
    QList<int> tabsOnThePage() {
        QList<int> tabs;
        for (QTabBar* bar : window.page()->findChildren<QTabBar*>()) {
            if (bar->isVisible())
                tabs.append(bar->count());
        }
        return tabs;
    }

    void showTab(int bar, int index) {
        if (bar < 0)
            return;
        QList<QTabBar*> bars;
        for (QTabBar* shown : window.page()->findChildren<QTabBar*>()) {
            if (shown->isVisible())
                bars.append(shown);
        }
        if (bar < bars.size())
            bars.at(bar)->setCurrentIndex(index);
        settle();
        EXPECT_TRUE(layoutSettles(&window.window));
    }

    // Back on the visit's page at the tab walked, after a step that led away from it.
    void backTo(int bar, int tab) {
        if (window.currentPath() == GetParam().path)
            return;
        ASSERT_NO_FATAL_FAILURE(openPage());
        showTab(bar, tab);
    }

    // Reloads the page with F5 and fails for each text of texts that went out of view.
    void expectF5KeepsInView(const QStringList& texts) {
        app::WorkspacePage* page = framePage();
        if (!page)
            return;
        pressF5(page);
        settle();
        EXPECT_TRUE(layoutSettles(&window.window));
        expectStillInView(texts, QStringLiteral("F5"));
    }

    // Every reload of the lists shown now: F5, each control of the last list's row at its foot,
    // and the actions that mark a whole register; then F5 on each list that scrolls sideways,
    // brought into view and scrolled to its last column.
    void walkReloads(int bar, int tab) {
        QStringList rows = scrollToTheEnds();
        if (!rows.isEmpty())
            expectF5KeepsInView(rows);
        // Few rows have more controls than this; more cost time and find nothing new.
        constexpr int kMostControls = 4;
        for (int index = 0; index < kMostControls && !rows.isEmpty(); ++index) {
            ASSERT_NO_FATAL_FAILURE(backTo(bar, tab));
            rows = scrollToTheEnds();
            if (rows.isEmpty())
                break;
            const QList<Control> controls = controlsOfRow(window.page(), rows.last());
            if (index >= controls.size())
                break;
            const Control& control = controls.at(index);
            control.work();
            finishWhatItOpened();
            if (window.currentPath() == GetParam().path)
                expectStillInView(rows, control.name);
        }
        for (const QString& marking :
             {QStringLiteral("Mark all present"), QStringLiteral("All present")}) {
            ASSERT_NO_FATAL_FAILURE(backTo(bar, tab));
            rows = scrollToTheEnds();
            QPushButton* button = buttonShowing(window.page(), marking);
            if (rows.isEmpty() || !button || !button->isEnabled())
                continue;
            clickWidget(button);
            finishWhatItOpened();
            expectStillInView(rows, marking);
        }
        for (qsizetype index = 0;; ++index) {
            ASSERT_NO_FATAL_FAILURE(backTo(bar, tab));
            const QList<QAbstractScrollArea*> sideways =
                listsScrolling(window.page(), Way::Sideways);
            if (index >= sideways.size())
                break;
            QAbstractScrollArea* list = sideways.at(index);
            bringIntoView(list);
            list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
            EXPECT_TRUE(layoutSettles(&window.window));
            // A list whose last column only repeats texts found elsewhere on the page (a row of
            // filter chips, a column of states) cannot be told apart from another; it is passed.
            const QString column = textAtTheEnd(window.page(), list, Way::Sideways);
            SCOPED_TRACE("sideways in " + std::string(list->metaObject()->className()));
            if (!column.isEmpty())
                expectF5KeepsInView({column});
        }
    }

    // The support sheet of the help button, over the page: its list scrolled to its end keeps
    // its row in view through the sheet's Refresh and through a ticket opened and closed.
    void walkSupportSheet() {
        for (QToolButton* button : window.shell()->findChildren<QToolButton*>()) {
            if (button->isVisible() && button->toolTip() == QLatin1String("Help and support"))
                button->click();
        }
        auto* menu = window.shell()->findChild<QMenu*>(QStringLiteral("shellHelpMenu"));
        ASSERT_NE(menu, nullptr);
        menu->actions().at(1)->trigger();
        menu->close();
        app::VelmoraSupportSheet* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            sheet = window.window.findChild<app::VelmoraSupportSheet*>();
            return sheet && sheet->isVisible() && !sheet->isLoading();
        }));
        auto* list = sheet->findChild<QScrollArea*>();
        ASSERT_NE(list, nullptr);
        const auto scrolledToItsEnd = [&] {
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            EXPECT_TRUE(layoutSettles(&window.window));
            return textAtTheEnd(sheet, list, Way::Down);
        };
        const auto expectInView = [&](const QString& row, const char* done) {
            ASSERT_TRUE(waitUntil([sheet] { return !sheet->isLoading(); }));
            EXPECT_TRUE(layoutSettles(&window.window));
            EXPECT_TRUE(lineInView(list, sheet, row))
                << row.toStdString() << " went out of view after " << done;
        };
        QString row = scrolledToItsEnd();
        ASSERT_TRUE(row.startsWith(QLatin1String("VEL-"))) << row.toStdString();
        QAbstractButton* refresh = buttonNear(sheet, row, QStringLiteral("Refresh"));
        ASSERT_NE(refresh, nullptr);
        clickWidget(refresh);
        expectInView(row, "Refresh");
        row = scrolledToItsEnd();
        ASSERT_TRUE(clickText(sheet, row));
        ASSERT_TRUE(waitUntil(
            [&] { return window.window.findChild<app::SupportTicketDetailSheet*>() != nullptr; }));
        qobject_cast<QDialog*>(shownDialog(&window.window))->reject();
        ASSERT_TRUE(
            waitUntil([&] { return !window.window.findChild<app::SupportTicketDetailSheet*>(); }));
        expectInView(row, "a ticket closed");
        closeSheetsLeftOpen();
    }

    void closeSheetsLeftOpen() {
        for (int tries = 0; tries < 5 && showsDialog(&window.window); ++tries) {
            qobject_cast<QDialog*>(shownDialog(&window.window))->reject();
            settle();
        }
    }
};

} // namespace velmora::test
