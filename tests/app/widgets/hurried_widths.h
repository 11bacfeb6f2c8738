#pragma once

#include "app/widgets/responsive.h"
#include "platform/ui/url_launcher.h"
#include "tests/app/widgets/hurried_long_lists.h"
#include "tests/app/widgets/hurried_user.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>

namespace velmora::test {

// The tab bars shown in root now, in the order found.
QList<QTabBar*> tabBarsIn(QWidget* root);

// A tab bar as a user knows it again, after the page was drawn anew: by its tabs.
QString tabsOf(const QTabBar* bar);

// Chooses the tab as a user does: a click on it, once the bar has scrolled it into view.
void chooseTab(QTabBar* bar, int index);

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
        platform::PluginRegistry::instance().registerPlugin(
            QString::fromLatin1(platform::plugin_names::urlLauncher), &m_links);
        ASSERT_NO_FATAL_FAILURE(HurriedUser::SetUp());
        m_learners = learnersToImport(m_folder);
        // Names as long as schools meet: a learner's of four names, two of them joined, in the
        // marks grid and every list of learners, and a class's wider than a column of classes.
        if (const DashboardSchool* made = school()) {
            TestBackend::get().sql(
                QStringLiteral("UPDATE public.students SET full_name = 'Abena Appiah-Kubi-Danquah "
                               "Owusu-Ansah' WHERE school_id = $1::uuid AND full_name = 'Walk "
                               "Learner 02' RETURNING id"),
                {made->school.id});
            TestBackend::get().sql(
                QStringLiteral("UPDATE public.classes SET name = 'Basic 8 Independence Gold' WHERE "
                               "school_id = $1::uuid AND name = 'Basic 8' RETURNING id"),
                {made->school.id});
        }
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
        // A narrow window keeps the help button's room under the page: a taller one leaves the
        // page as much height as a wide one of 900.
        window.resize(width, app::responsive::isWide(width) ? 900 : 900 + 96);
        ASSERT_NO_FATAL_FAILURE(freshPage());
        m_walked.clear();
        m_menusWalked.clear();
    }

    // The page opened anew, as the user finds it who comes to it again.
    void freshPage() {
        // The router keeps the page shown for its own location: another location first.
        if (window.currentPath() == GetParam().path)
            window.open(GetParam().path + QStringLiteral("?walked"));
        ASSERT_NO_FATAL_FAILURE(openPage());
        m_changed = false;
        ASSERT_NO_FATAL_FAILURE(pageOpenedAnew());
    }

    // What a walk does on the page each time it is opened anew, as its user would before looking
    // round it (a choice of what the page shows).
    virtual void pageOpenedAnew() {}

    // How many documents the walk has been handed to print or save, where it stands in for the
    // system's print and save dialogs: a step that hands one on shows the user something.
    virtual qsizetype documentsHandedOn() const { return 0; }

    // Back on the visit's page as it first stood, nothing open over it, each tab of place chosen
    // and every list scrolled back to its start.
    void goTo(const Place& place) {
        closeWhatOpened();
        // A user who reads a message waits until it goes.
        for (app::SnackBar* bar : window.window.findChildren<app::SnackBar*>()) {
            if (bar->isVisible())
                bar->close();
        }
        if (m_changed || window.currentPath() != GetParam().path)
            ASSERT_NO_FATAL_FAILURE(freshPage());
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
        // A long list builds the rows in sight only: the buttons found at the start are those
        // found again.
        for (QAbstractScrollArea* list : window.page()->findChildren<QAbstractScrollArea*>()) {
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->minimum());
            list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->minimum());
        }
        ASSERT_TRUE(layoutSettles(&window.window));
    }

    // Closes whatever a step opened, the dialogs of their own windows first.
    void closeWhatOpened() {
        for (int tries = 0; tries < 5; ++tries) {
            const QList<QDialog*> windows = ownWindowDialogs(&window.window);
            ModalOverlay* dialog = openDialog(&window.window);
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
        if (ModalOverlay* dialog = openDialog(&window.window)) {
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
    // name and its place among the buttons of that name. Of the buttons of one action (the same
    // action on each row of a list) the first and the last stand for the others.
    QList<Reach> newButtons() {
        QHash<QString, int> seen;
        QStringList actions;
        QHash<QString, QList<Reach>> byAction;
        for (QAbstractButton* button : reachableButtons()) {
            const QString name = nameOfButton(button);
            const Reach reach{name, seen[name]++};
            const QString path = pathIn(button, window.page());
            if (m_walked.contains(path))
                continue;
            m_walked.insert(path);
            const QString action = actionOf(button);
            if (!byAction.contains(action))
                actions.append(action);
            byAction[action].append(reach);
        }
        QList<Reach> found;
        for (const QString& action : actions) {
            const QList<Reach>& reaches = byAction.value(action);
            found.append(reaches.first());
            if (reaches.size() > 1)
                found.append(reaches.last());
        }
        return found;
    }

    // What button does, told apart from the row it stands on: its name without the texts of its
    // row ("Select Ama Mensah" on Ama Mensah's row selects, as "Select Kofi Boateng" does on his).
    static QString actionOf(QAbstractButton* button) {
        // A row is no taller than a few lines; above that, the texts are another row's.
        constexpr int kTallestRow = 240;
        QString action = nameOfButton(button);
        for (QWidget* row = button->parentWidget(); row && row->height() <= kTallestRow;
             row = row->parentWidget()) {
            for (const QLabel* label : row->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->text().trimmed().isEmpty())
                    action.remove(label->text());
            }
        }
        return action.simplified();
    }

    // Where widget stands in page, as the page drawn anew from the same rows places it again: the
    // kind of each widget from the page down and its place among the shown ones of its kind.
    static QString pathIn(const QWidget* widget, const QWidget* page) {
        QStringList steps;
        for (const QWidget* at = widget; at && at != page; at = at->parentWidget()) {
            int index = 0;
            for (const QObject* sibling : at->parent()->children()) {
                if (sibling == at)
                    break;
                if (sibling->metaObject() == at->metaObject() &&
                    !static_cast<const QWidget*>(sibling)->isHidden())
                    ++index;
            }
            steps.prepend(QString::fromLatin1(at->metaObject()->className()) + QLatin1Char('#') +
                          QString::number(index));
        }
        return steps.join(QLatin1Char('/'));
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

    // What opens a dialog, a menu or another page: a button, or an entry of a button's menu.
    struct Opener {
        Reach button;
        QStringList entries; // the menu's entries, for an entry of it
        QString entry;

        std::string name() const {
            return entry.isEmpty()
                       ? "button " + button.name.toStdString() + " #" + std::to_string(button.index)
                       : "menu " + button.name.toStdString() + " → " + entry.toStdString();
        }
    };

    // The button of opener, brought into view; null when it is gone.
    QAbstractButton* reach(const Opener& opener) {
        QAbstractButton* found = nullptr;
        if (opener.entry.isEmpty()) {
            found = find(opener.button);
        } else {
            for (QAbstractButton* button : menuButtons()) {
                if (!found && nameOfButton(button) == opener.button.name &&
                    entriesOf(menuOf(button)) == opener.entries)
                    found = button;
            }
        }
        // As a user scrolls until it shows, and on to the middle of the view when it came in under
        // what floats over the page (the help button): a page that lays itself out anew as rows
        // come into sight may move it again.
        for (int tries = 0; found && tries < 3 && (tries == 0 || !reachable(found)); ++tries) {
            bringIntoView(found);
            if (tries > 0)
                bringToTheMiddle(found);
            EXPECT_TRUE(layoutSettles(&window.window));
        }
        return found;
    }

    // Scrolls every page area that holds widget until widget stands in the middle of its view,
    // or as near it as the area scrolls.
    static void bringToTheMiddle(QWidget* widget) {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            auto* scroll = qobject_cast<QScrollArea*>(up);
            if (!scroll || !scroll->widget())
                continue;
            const QPoint at = widget->mapTo(scroll->widget(), QPoint(0, 0));
            const QSize room = scroll->viewport()->size() - widget->size();
            scroll->horizontalScrollBar()->setValue(at.x() - room.width() / 2);
            scroll->verticalScrollBar()->setValue(at.y() - room.height() / 2);
        }
    }

    // What the user's click on widget meets instead of it.
    std::string whatCovers(QWidget* widget) {
        QWidget* under = window.window.childAt(widget->mapTo(&window.window, clickPoint(widget)));
        if (!under)
            return "nothing: it lies outside the window";

        auto* button = qobject_cast<QAbstractButton*>(under);
        const QString name = button ? nameOfButton(button) : visibleText(under);
        return std::string(under->metaObject()->className()) + " " + name.toStdString();
    }

    // What a person sees in the window: its texts, those of its lists included, which of its
    // buttons are ticked and which of its fields hide what they hold.
    QStringList lookOfTheWindow() {
        QStringList look = drawnTexts(&window.window);
        for (const DrawnText& drawn : textsOnThePage(&window.window))
            look.append(drawn.text);
        for (QAbstractButton* button : window.window.findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isCheckable())
                look.append(nameOfButton(button) + (button->isChecked()
                                                        ? QStringLiteral(" ticked")
                                                        : QStringLiteral(" clear")));
        }
        for (QLineEdit* field : window.window.findChildren<QLineEdit*>()) {
            if (field->isVisible())
                look.append(field->echoMode() == QLineEdit::Normal ? QStringLiteral("shown")
                                                                   : QStringLiteral("hidden"));
        }
        return look;
    }

    // Whether the step, by its design, shows nothing where the walk takes it: "Turn off" while
    // device alerts are off stores the opt-out again, "Create year" with no year typed does
    // nothing, and neither does "Clear selection" with nothing selected.
    bool showsNothingByDesign(const Opener& opener) {
        const QString& name = opener.button.name;
        if (name == QLatin1String("Clear selection")) {
            const QList<QAbstractButton*> buttons = window.page()->findChildren<QAbstractButton*>();
            return std::none_of(buttons.cbegin(), buttons.cend(), [](QAbstractButton* button) {
                return button->isVisible() && button->isCheckable() && button->isChecked() &&
                       qobject_cast<QCheckBox*>(button);
            });
        }
        if (name == QLatin1String("Turn off"))
            return showsText(window.page(), QStringLiteral("Device alerts are off."));
        if (name == QLatin1String("Create year")) {
            for (QLineEdit* field : window.page()->findChildren<QLineEdit*>()) {
                if (field->accessibleName() == QLatin1String("New academic year"))
                    return field->text().trimmed().isEmpty();
            }
        }
        return false;
    }

    // One step at place, then what it opened, then back. The step must show the user something: a
    // dialog, window or link opened, a text copied, another page, a read, or a change in the window
    // (after which the walk goes on on the page opened anew).
    void walkStep(const Place& place, const Opener& opener) {
        const std::string step = placeName(place) + ", " + opener.name();
        SCOPED_TRACE(step);
        ASSERT_NO_FATAL_FAILURE(goTo(place));
        files().answers = {m_learners};
        QAbstractButton* button = reach(opener);
        ASSERT_NE(button, nullptr) << "it went from the page as it first stood";
        ASSERT_TRUE(reachable(button)) << "a click on it meets " << whatCovers(button);
        const bool silentByDesign = showsNothingByDesign(opener);
        const QStringList before = lookOfTheWindow();
        const qsizetype sent = network.requests().size();
        const qsizetype links = m_links.opened.size();
        const qsizetype documents = documentsHandedOn();
        const qsizetype pictureRequests = pictures().requests.size();
        bool copied = false;
        const QMetaObject::Connection copying = QObject::connect(
            QGuiApplication::clipboard(), &QClipboard::dataChanged, [&copied] { copied = true; });
        if (opener.entry.isEmpty()) {
            clickWidget(button);
        } else {
            QAction* chosen = nullptr;
            for (QAction* action : menuOf(button)->actions()) {
                if (action->text() == opener.entry && action->isEnabled())
                    chosen = action;
            }
            ASSERT_NE(chosen, nullptr) << "the entry went from its menu";
            chosen->trigger();
        }
        settle();
        QObject::disconnect(copying);
        ++m_steps;
        const bool opened = openDialog(&window.window) ||
                            !ownWindowDialogs(&window.window).isEmpty() ||
                            m_links.opened.size() != links || documentsHandedOn() != documents ||
                            pictures().requests.size() != pictureRequests;
        ASSERT_NO_FATAL_FAILURE(expectOpenedDrawnWhole(step));
        files().answers.clear();
        closeWhatOpened();
        const bool left = window.currentPath() != GetParam().path;
        const bool read = std::any_of(
            network.requests().cbegin() + sent, network.requests().cend(),
            [](const RecordedRequest& request) { return !request.target.startsWith("/auth/"); });
        const bool changed = !left && (layoutSettles(&window.window), lookOfTheWindow() != before);
        m_changed = m_changed || changed;
        EXPECT_TRUE(opened || copied || left || read || changed || silentByDesign)
            << "it showed nothing: no dialog, window or link opened, nothing copied, no other "
               "page, "
               "no read, no change in the window";
    }

    // Walks the place: the page there, each button and menu entry no earlier place showed, then
    // each tab the place shows that its way there did not choose.
    void walkPlace(const Place& place) {
        ASSERT_NO_FATAL_FAILURE(goTo(place));
        ASSERT_NO_FATAL_FAILURE(expectDrawnWhole(&window.window, placeName(place)));
        ++m_places;
        // What the place offers, as it first stands: a step may change the page (a filter, a
        // list read again), after which the next is taken on the page opened anew.
        QList<Opener> openers;
        for (const Reach& reach : newButtons()) {
            // A choice shown as made (a filter, a tab of chips) is no step.
            QAbstractButton* button = find(reach);
            if (button && button->isCheckable() && button->isChecked())
                continue;
            openers.append({reach, {}, {}});
        }
        // Each menu once, known by its entries: the same menu on every row of a list (named after
        // its row) opens the same dialogs.
        for (QAbstractButton* button : menuButtons()) {
            const QStringList entries = entriesOf(menuOf(button));
            if (m_menusWalked.contains(entries))
                continue;
            m_menusWalked.append(entries);
            for (const QString& entry : entries)
                openers.append({{nameOfButton(button), 0}, entries, entry});
        }
        for (const Opener& opener : openers)
            ASSERT_NO_FATAL_FAILURE(walkStep(place, opener));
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

    // Every place of the page at width, and every step there.
    void walkEverythingAt(int width) {
        // Sizes as the application draws them: its fonts, paddings and borders.
        app::initResources();
        app::AppTheme::apply(*qApp);
        ASSERT_NO_FATAL_FAILURE(freshPageAt(width));
        ASSERT_NO_FATAL_FAILURE(walkPlace({}));
        RecordProperty("places", m_places);
        RecordProperty("steps", m_steps);
        RecordProperty("opened", m_opened);
        closeWhatOpened();
    }

    int m_places = 0;
    int m_steps = 0;
    int m_opened = 0;
    QStringList m_barsWalked;

private:
    documents::DialogDocumentPresenter m_systemDialogs;
    ui::RecordingUrlLauncher m_links;
    QTemporaryDir m_folder;
    QString m_learners;
    QSet<QString> m_walked;
    // Whether a step left the page changed since it was opened.
    bool m_changed = false;
    QList<QStringList> m_menusWalked;
};

} // namespace velmora::test
