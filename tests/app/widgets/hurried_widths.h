#pragma once

#include "tests/app/widgets/hurried_user.h"

namespace velmora::test {

// The tab bars shown in root now, in the order found.
QList<QTabBar*> tabBarsIn(QWidget* root);

// A tab bar as a user knows it again, after the page was drawn anew: by its tabs.
QString tabsOf(const QTabBar* bar);

// Chooses the tab as a user does: a click on it, once the bar has scrolled it into view.
void chooseTab(QTabBar* bar, int index);

// The dialogs shown as windows of their own (a file or print dialog), the last opened last.
QList<QDialog*> ownWindowDialogs(const QWidget* window);

// A file of learners to import, wider than a phone's window and longer than a preview shows,
// which every open-file dialog of the walk answers with.
QString learnersToImport(const QTemporaryDir& folder);

// The width walk: on a page opened afresh at each width, every place of the page (each tab of each
// tab bar, and the tabs a tab shows in turn), every button and every entry of every menu there,
// and every tab of what they open, with what was opened closed again before the next step. The
// documents are handed to the system's own print and save dialogs, and every open-file dialog is
// answered with a list of learners, so that those dialogs and the import preview are walked too.
class HurriedUserAtEveryWidth : public HurriedUser {
protected:
    // Lists longer than the window shows, whose scroll bars must be seen.
    HurriedUserAtEveryWidth() { longLists = true; }

    void SetUp() override {
        platform::PluginRegistry::instance().registerPlugin(
            QString::fromLatin1(platform::plugin_names::printing), &m_systemDialogs);
        ASSERT_NO_FATAL_FAILURE(HurriedUser::SetUp());
        m_learners = learnersToImport(m_folder);
        // The teacher keeps a class list, and may import into it.
        if (const DashboardSchool* made = school())
            TestBackend::get().sql(
                QStringLiteral("INSERT INTO public.class_teacher_assignments (school_id, class_id, "
                               "academic_year_id, teacher_user_id, can_register_learners) SELECT "
                               "$1::uuid, id, $2::uuid, $3::uuid, true FROM public.classes WHERE "
                               "school_id = $1::uuid AND name = 'Basic 7' RETURNING id"),
                {made->school.id, made->year, made->teacher.userId});
    }

    // A step of the way to a place: the tab chosen in a tab bar, known by its tabs.
    struct TabStep {
        QString bar;
        int index = 0;
        QString name;
    };
    using Place = QList<TabStep>;

    static std::string placeName(const Place& place) {
        if (place.isEmpty())
            return "the page";
        QStringList tabs;
        for (const TabStep& step : place)
            tabs.append(step.name);
        return "the tab " + tabs.join(QStringLiteral(" → ")).toStdString();
    }

    // The page opened afresh at width: nothing a pass at another width left behind counts.
    void freshPageAt(int width) {
        closeWhatOpened();
        window.resize(width, 900);
        // The router keeps the page shown for its own location: another location first.
        if (window.currentPath() == GetParam().path)
            window.open(GetParam().path + QStringLiteral("?walked"));
        ASSERT_NO_FATAL_FAILURE(openPage());
        m_walked.clear();
        m_menusWalked.clear();
    }

    // Back on the visit's page, nothing open over it, each tab of place chosen.
    void goTo(const Place& place) {
        closeWhatOpened();
        if (window.currentPath() != GetParam().path)
            ASSERT_NO_FATAL_FAILURE(openPage());
        for (const TabStep& step : place) {
            QTabBar* found = nullptr;
            for (QTabBar* bar : tabBarsIn(window.page())) {
                if (tabsOf(bar) == step.bar)
                    found = bar;
            }
            ASSERT_NE(found, nullptr) << "the tabs " << step.bar.toStdString() << " went";
            if (found->currentIndex() != step.index) {
                chooseTab(found, step.index);
                settle();
            }
        }
    }

    // Closes whatever a step opened, the dialogs of their own windows first.
    void closeWhatOpened() {
        for (int tries = 0; tries < 5; ++tries) {
            const QList<QDialog*> windows = ownWindowDialogs(&window.window);
            DialogBase* dialog = openDialog(&window.window);
            if (windows.isEmpty() && !dialog)
                return;
            if (!windows.isEmpty())
                windows.last()->done(QDialog::Rejected);
            else
                dialog->done(QDialog::Rejected);
            settle();
        }
        EXPECT_TRUE(ownWindowDialogs(&window.window).isEmpty() && !openDialog(&window.window))
            << "a dialog stays open";
    }

    // What the walk looks at in root at each place and after each step; a walk of its own looks
    // at something else there.
    virtual void expectDrawnWhole(QWidget* root, const std::string& where) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(layoutSettles(&window.window));
        ASSERT_TRUE(layoutSettles(root->window()));
        EXPECT_EQ(textsDrawnShort(root).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(cutAtRightEdge(root).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(rowsOutOfReach(root).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(viewsCutShort(root).join(QLatin1Char('\n')).toStdString(), "");
    }

    // What the last step opened, drawn whole: a dialog in the window with each of its tabs, and a
    // dialog of its own window, which fits the window it opened over.
    void expectOpenedDrawnWhole(const std::string& step) {
        if (DialogBase* dialog = openDialog(&window.window)) {
            const std::string where =
                step + ", dialog " + drawnTexts(dialog).value(0).toStdString();
            ASSERT_NO_FATAL_FAILURE(expectDrawnWhole(dialog->panel(), where));
            ++m_opened;
            for (QTabBar* bar : tabBarsIn(dialog)) {
                for (int index = 0; index < bar->count(); ++index) {
                    if (index == bar->currentIndex() || !bar->isTabEnabled(index))
                        continue;
                    chooseTab(bar, index);
                    settle();
                    ASSERT_NO_FATAL_FAILURE(expectDrawnWhole(
                        dialog->panel(), where + ", tab " + bar->tabText(index).toStdString()));
                }
            }
        }
        for (QDialog* own : ownWindowDialogs(&window.window)) {
            const std::string where = step + ", window " + own->windowTitle().toStdString();
            SCOPED_TRACE(where);
            EXPECT_EQ(windowsPast(&window.window).join(QLatin1Char('\n')).toStdString(), "");
            ASSERT_NO_FATAL_FAILURE(expectDrawnWhole(own, where));
            ++m_opened;
        }
    }

    // The buttons of the page a user can reach now that no earlier place showed, each with its
    // name and its place among the buttons of that name. Of the buttons of one name (the same
    // action on each row of a list) the first and the last stand for the others.
    QList<Reach> newButtons() {
        QList<Reach> found;
        QHash<QString, int> seen;
        const QList<QAbstractButton*> buttons = reachableButtons();
        QHash<QString, int> named;
        for (QAbstractButton* button : buttons)
            ++named[nameOfButton(button)];
        for (QAbstractButton* button : buttons) {
            const QString name = nameOfButton(button);
            const Reach reach{name, seen[name]++};
            if (std::find(m_walked.cbegin(), m_walked.cend(), button) != m_walked.cend())
                continue;
            m_walked.append(button);
            if (reach.index == 0 || reach.index == named.value(name) - 1)
                found.append(reach);
        }
        return found;
    }

    // The buttons of the page that open a menu, reachable now.
    QList<QAbstractButton*> menuButtons() {
        QList<QAbstractButton*> buttons;
        QWidget* page = window.page();
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled() && menuOf(button))
                buttons.append(button);
        }
        return buttons;
    }

    static QMenu* menuOf(QAbstractButton* button) {
        if (auto* tool = qobject_cast<QToolButton*>(button))
            return tool->menu();
        if (auto* push = qobject_cast<QPushButton*>(button))
            return push->menu();
        return nullptr;
    }

    // The entries a user can choose in menu.
    static QStringList entriesOf(const QMenu* menu) {
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator() &&
                !action->menu())
                entries.append(action->text());
        }
        return entries;
    }

    // One step at place, then what it opened, then back.
    void walkStep(const Place& place, const std::string& step, const std::function<bool()>& take) {
        SCOPED_TRACE(step);
        ASSERT_NO_FATAL_FAILURE(goTo(place));
        files().answers = {m_learners};
        if (!take())
            return;
        settle();
        ++m_steps;
        ASSERT_NO_FATAL_FAILURE(expectOpenedDrawnWhole(step));
        files().answers.clear();
        closeWhatOpened();
    }

    // Walks the place: the page there, each button and menu entry no earlier place showed, then
    // each tab the place shows that its way there did not choose.
    void walkPlace(const Place& place) {
        ASSERT_NO_FATAL_FAILURE(goTo(place));
        ASSERT_NO_FATAL_FAILURE(expectDrawnWhole(&window.window, placeName(place)));
        ++m_places;
        for (const Reach& reach : newButtons()) {
            ASSERT_NO_FATAL_FAILURE(walkStep(place,
                                             placeName(place) + ", button " +
                                                 reach.name.toStdString() + " #" +
                                                 std::to_string(reach.index),
                                             [&] {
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
            const std::pair<QString, QStringList> menu{nameOfButton(button),
                                                       entriesOf(menuOf(button))};
            if (!m_menusWalked.contains(menu) && !menus.contains(menu))
                menus.append(menu);
        }
        for (const std::pair<QString, QStringList>& menu : menus) {
            m_menusWalked.append(menu);
            const QString& name = menu.first;
            const QStringList& entries = menu.second;
            for (const QString& entry : entries) {
                ASSERT_NO_FATAL_FAILURE(walkStep(
                    place,
                    placeName(place) + ", menu " + name.toStdString() + " → " + entry.toStdString(),
                    [&] {
                        for (QAbstractButton* button : menuButtons()) {
                            if (nameOfButton(button) != name ||
                                entriesOf(menuOf(button)) != entries)
                                continue;
                            bringIntoView(button);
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
        QList<TabStep> further;
        for (QTabBar* bar : tabBarsIn(window.page())) {
            const QString tabs = tabsOf(bar);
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

    int m_places = 0;
    int m_steps = 0;
    int m_opened = 0;
    QStringList m_barsWalked;

private:
    documents::DialogDocumentPresenter m_systemDialogs;
    QTemporaryDir m_folder;
    QString m_learners;
    QList<QPointer<QAbstractButton>> m_walked;
    QList<std::pair<QString, QStringList>> m_menusWalked;
};

} // namespace velmora::test
