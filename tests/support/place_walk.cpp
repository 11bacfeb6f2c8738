/*
 * Explores a page depth first. walkPlace looks at a place, tries its buttons, then its menu
 * entries, and then calls itself for the tabs shown there. walkStep frames each attempt: goTo
 * restores the place, the step acts, settle waits, the result is looked at and whatever opened is
 * closed. As a step may redraw the page, buttons are remembered by name and index and tab bars by
 * their labels, and both are looked up again before use. The records of bars, buttons and menus
 * already walked keep places from repeating each other's work and end the recursion.
 */
#include "tests/support/place_walk.h"

#include "app/widgets/dialog_base.h"
#include "tests/support/page_session.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::test {

namespace {

using app::DialogBase;

// The name a user knows a button by.
QString nameOfButton(QAbstractButton* button) {
    const QString text = visibleText(button);
    if (!text.isEmpty())
        return text;
    // The tooltip goes before the accessible name. A button with none of the three gets an empty
    // name, and reachableButtons leaves it out.
    return button->toolTip().isEmpty() ? button->accessibleName() : button->toolTip();
}

// QAbstractButton itself has no menu, so the two subclasses that carry one are tried in turn; null
// means a plain button.
QMenu* menuOf(QAbstractButton* button) {
    if (auto* tool = qobject_cast<QToolButton*>(button))
        return tool->menu();
    if (auto* push = qobject_cast<QPushButton*>(button))
        return push->menu();
    return nullptr;
}

// The entries a user can choose in menu.
QStringList entriesOf(const QMenu* menu) {
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        // An entry that opens a submenu is passed over, and the submenu's own entries are not
        // listed.
        if (action->isVisible() && action->isEnabled() && !action->isSeparator() && !action->menu())
            entries.append(action->text());
    }
    return entries;
}

// Scrolls the page until widget shows, as a user would before reaching for it.
void bringIntoView(QWidget* widget) {
    // Goes on past the first scroll area, since scroll areas can be nested and each may hide the
    // widget.
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            scroll->ensureWidgetVisible(widget);
    }
}

// What the user reaches under the mouse at widget's click point.
bool reachable(QWidget* widget) {
    QWidget* window = widget->window();
    // childAt returns the deepest visible child at the point, so a label inside a button counts as
    // the button, while an overlay covering it makes the answer false.
    QWidget* under = window->childAt(widget->mapTo(window, clickPoint(widget)));
    return under && (under == widget || widget->isAncestorOf(under));
}

// The dialog shown on top in window, if any.
DialogBase* openDialog(QWidget* window) {
    DialogBase* top = nullptr;
    // The last visible dialog in findChildren order counts as the top one.
    for (DialogBase* dialog : window->findChildren<DialogBase*>()) {
        if (dialog->isVisible())
            top = dialog;
    }
    return top;
}

// The dialogs shown as windows of their own (a file or print dialog), the last opened last.
QList<QDialog*> ownWindowDialogs(const QWidget* window) {
    QList<QDialog*> dialogs;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && top != window && top->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
}

QList<QTabBar*> tabBarsIn(QWidget* root) {
    QList<QTabBar*> bars;
    for (QTabBar* bar : root->findChildren<QTabBar*>()) {
        if (bar->isVisible())
            bars.append(bar);
    }
    return bars;
}

// The joined labels, such as "Marks|Reports", serve as the bar's identity after a redraw, so two
// bars with equal labels count as the same bar.
QString tabsOf(const QTabBar* bar) {
    QStringList tabs;
    for (int index = 0; index < bar->count(); ++index)
        tabs.append(bar->tabText(index));
    return tabs.join(QLatin1Char('|'));
}

// Chooses the tab as a user does: a click on it, once the bar has scrolled it into view.
void chooseTab(QTabBar* bar, int index) {
    if (bar->currentIndex() == index)
        return;
    // The whole tab rectangle must lie inside the bar; a tab cut off at the edge is also chosen by
    // index instead of by a click.
    if (!bar->rect().contains(bar->tabRect(index)))
        bar->setCurrentIndex(index); // behind the bar's scroll arrows
    else
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

} // namespace

// Only a reference to the window is kept, so the window must outlive the walk.
PlaceWalk::PlaceWalk(AppWindow& window, QString path, Ways ways)
    : m_window(window)
    , m_path(std::move(path))
    , m_ways(std::move(ways)) {}

// The records are cleared, so a second call covers everything again, while the counters keep
// adding up over calls. The empty place stands for the page as it opens. The final close also runs
// when walkPlace gave up early.
void PlaceWalk::walk() {
    m_barsWalked.clear();
    m_walked.clear();
    m_menusWalked.clear();
    walkPlace({});
    closeWhatOpened();
}

std::string PlaceWalk::placeName(const Place& place) {
    if (place.isEmpty())
        return "the page";
    QStringList tabs;
    for (const TabStep& step : place)
        tabs.append(step.name);
    return "the tab " + tabs.join(QStringLiteral(" → ")).toStdString();
}

// A fatal assertion leaves only the function it stands in, which is why callers wrap this in
// ASSERT_NO_FATAL_FAILURE to stop as well. The page is opened afresh only if the window has moved
// to another path.
void PlaceWalk::goTo(const Place& place) {
    closeWhatOpened();
    if (m_window.currentPath() != m_path)
        ASSERT_NO_FATAL_FAILURE(m_ways.openPage());
    // The tabs are chosen in order, outermost first, because the bar of a later step may appear
    // only once the earlier tab is showing.
    for (const TabStep& step : place) {
        QTabBar* found = nullptr;
        for (QTabBar* bar : tabBarsIn(m_window.page())) {
            if (tabsOf(bar) == step.bar)
                found = bar;
        }
        ASSERT_NE(found, nullptr) << "the tabs " << step.bar.toStdString() << " went";
        if (found->currentIndex() != step.index) {
            chooseTab(found, step.index);
            m_ways.settle();
        }
    }
}

void PlaceWalk::closeWhatOpened() {
    // Closing one dialog can uncover or open another, so both kinds are looked up anew each round,
    // separate windows first. The limit of five rounds keeps a dialog that refuses to close from
    // hanging the walk; the check below then reports it without stopping the walk.
    for (int tries = 0; tries < 5; ++tries) {
        const QList<QDialog*> windows = ownWindowDialogs(&m_window.window);
        DialogBase* dialog = openDialog(&m_window.window);
        if (windows.isEmpty() && !dialog)
            return;
        if (!windows.isEmpty())
            windows.last()->done(QDialog::Rejected);
        else
            dialog->done(QDialog::Rejected);
        m_ways.settle();
    }
    EXPECT_TRUE(ownWindowDialogs(&m_window.window).isEmpty() && !openDialog(&m_window.window))
        << "a dialog stays open";
}

void PlaceWalk::lookAtWhatOpened(const std::string& step) {
    m_ways.look(step);
    if (DialogBase* dialog = openDialog(&m_window.window)) {
        ++m_opened;
        for (QTabBar* bar : tabBarsIn(dialog)) {
            for (int index = 0; index < bar->count(); ++index) {
                // The current tab is skipped because the look before this loop has covered it. The
                // comparison uses the tab current at that moment: in a bar of three that opens on
                // tab 1, tab 0 is chosen first, so tab 1 is no longer current and is looked at
                // again, then tab 2.
                if (index == bar->currentIndex() || !bar->isTabEnabled(index))
                    continue;
                chooseTab(bar, index);
                m_ways.settle();
                m_ways.look(step + ", tab " + bar->tabText(index).toStdString());
            }
        }
    }
    // Separate windows are counted one by one, while a dialog inside the app window adds one
    // above, however many are stacked.
    m_opened += int(ownWindowDialogs(&m_window.window).size());
}

// The list is empty while a dialog is open in the window, so buttons of the page behind it are not
// tried. newButtons and find both build on this list, which keeps their indexes comparable.
QList<QAbstractButton*> PlaceWalk::reachableButtons() const {
    QList<QAbstractButton*> buttons;
    QWidget* page = m_window.page();
    if (!page || openDialog(&m_window.window))
        return buttons;
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        // A button with a menu opens the menu; the parts of tab bars and scroll bars move the
        // view.
        if (!button->isVisible() || !button->isEnabled() || menuOf(button) ||
            qobject_cast<QTabBar*>(button->parentWidget()) || nameOfButton(button).isEmpty())
            continue;
        buttons.append(button);
    }
    return buttons;
}

QAbstractButton* PlaceWalk::find(const Reach& reach) const {
    int index = 0;
    for (QAbstractButton* button : reachableButtons()) {
        // The index advances only on a matching name. With Edit, Delete, Edit on the page, {Edit,
        // 1} passes the first Edit at 0, ignores Delete and returns the second Edit. Null means
        // the button is gone.
        if (nameOfButton(button) == reach.name && index++ == reach.index)
            return button;
    }
    return nullptr;
}

// Gives the buttons not yet met and records them as met, including those it leaves out. For three
// new buttons named Edit the indexes are 0, 1 and 2, and only 0 and 2 (3 - 1) are returned.
QList<PlaceWalk::Reach> PlaceWalk::newButtons() {
    QList<Reach> found;
    QHash<QString, int> seen;
    const QList<QAbstractButton*> buttons = reachableButtons();
    QHash<QString, int> named;
    for (QAbstractButton* button : buttons)
        ++named[nameOfButton(button)];
    for (QAbstractButton* button : buttons) {
        const QString name = nameOfButton(button);
        // Counted before the check for known buttons, so the index stays the position among all
        // buttons of that name, as find expects.
        const Reach reach{name, seen[name]++};
        // The record holds QPointers, which turn null when a button is deleted, so a new button at
        // a reused address is not mistaken for an old one.
        if (std::find(m_walked.cbegin(), m_walked.cend(), button) != m_walked.cend())
            continue;
        m_walked.append(button);
        if (reach.index == 0 || reach.index == named.value(name) - 1)
            found.append(reach);
    }
    return found;
}

QList<QAbstractButton*> PlaceWalk::menuButtons() const {
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* button : m_window.page()->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isEnabled() && menuOf(button))
            buttons.append(button);
    }
    return buttons;
}

// Takes one step from a restored place. When take returns false, because its target is gone or
// covered, the step is neither counted nor looked at. The trace adds the step's name to any
// failure reported inside.
void PlaceWalk::walkStep(const Place& place, const std::string& step,
                         const std::function<bool()>& take) {
    SCOPED_TRACE(step);
    ASSERT_NO_FATAL_FAILURE(goTo(place));
    if (!take())
        return;
    m_ways.settle();
    ++m_steps;
    ASSERT_NO_FATAL_FAILURE(lookAtWhatOpened(step));
    closeWhatOpened();
}

void PlaceWalk::walkPlace(const Place& place) {
    ASSERT_NO_FATAL_FAILURE(goTo(place));
    m_ways.look(placeName(place));
    ++m_places;
    // The list is made once, before the first click; buttons that a step brings up later are not
    // added to it.
    for (const Reach& reach : newButtons()) {
        const std::string step = placeName(place) + ", button " + reach.name.toStdString() + " #" +
                                 std::to_string(reach.index);
        ASSERT_NO_FATAL_FAILURE(walkStep(place, step, [&] {
            // Looked up inside the step, after goTo, since a pointer taken earlier may belong to a
            // button that the redraw deleted.
            QAbstractButton* button = find(reach);
            if (!button)
                return false;
            bringIntoView(button);
            if (!reachable(button))
                return false;
            clickWidget(button);
            return true;
        }));
    }
    // Each menu once: the same menu on every row of a list opens the same dialogs.
    QList<std::pair<QString, QStringList>> menus;
    for (QAbstractButton* button : menuButtons()) {
        // A menu is known by its button's name and its entries together, so rows offering
        // different entries under one name are each walked.
        const std::pair<QString, QStringList> menu{nameOfButton(button), entriesOf(menuOf(button))};
        if (!m_menusWalked.contains(menu) && !menus.contains(menu))
            menus.append(menu);
    }
    for (const auto& [name, entries] : menus) {
        m_menusWalked.append({name, entries});
        for (const QString& entry : entries) {
            const std::string step =
                placeName(place) + ", menu " + name.toStdString() + " → " + entry.toStdString();
            ASSERT_NO_FATAL_FAILURE(walkStep(place, step, [&] {
                for (QAbstractButton* button : menuButtons()) {
                    if (nameOfButton(button) != name || entriesOf(menuOf(button)) != entries)
                        continue;
                    bringIntoView(button);
                    // The action is triggered directly, without popping the menu up, so no popup
                    // is left to close. If this button's entry cannot be used, the next button
                    // with the same menu is tried.
                    for (QAction* action : menuOf(button)->actions()) {
                        if (action->text() == entry && action->isEnabled()) {
                            action->trigger();
                            return true;
                        }
                    }
                }
                return false;
            }));
        }
    }
    // The tabs shown here: those of the page itself, then those a chosen tab shows in turn.
    ASSERT_NO_FATAL_FAILURE(goTo(place));
    // The steps are collected before any is walked, because walking redraws the page and could
    // leave the bar pointers dangling.
    QList<TabStep> further;
    for (QTabBar* bar : tabBarsIn(m_window.page())) {
        const QString tabs = tabsOf(bar);
        // Bars on the way to this place are skipped, as their other tabs are places of their own.
        // With A|B|C open on A, the steps are B and C; at B the same bar is part of the place, so
        // the walk does not circle between the tabs.
        if (std::any_of(place.cbegin(), place.cend(),
                        [&](const TabStep& step) { return step.bar == tabs; }) ||
            m_barsWalked.contains(tabs))
            continue;
        m_barsWalked.append(tabs);
        for (int index = 0; index < bar->count(); ++index) {
            if (index != bar->currentIndex() && bar->isTabEnabled(index))
                further.append({tabs, index, bar->tabText(index)});
        }
    }
    for (const TabStep& step : further)
        ASSERT_NO_FATAL_FAILURE(walkPlace(Place(place) << step));
}

} // namespace velmora::test
