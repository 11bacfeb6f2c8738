// The keyboard on every page of the workspace, against the local backend, with the shell's floating
// help button over the window's corner: on each route, as each staff role that may open it, in a
// school whose lists run longer than the window, on each tab of the page, at 1366 by 768, 1366 by
// 600 and 420 by 800. The user clicks into the page's first control and Tabs through the window
// until the focus comes back there, pressing End in each long list on the way (and in each one
// Tab does not reach, after clicking into one of its rows): after each key the control that has
// the focus is in sight and not under the help button, and a stop of the shell (an entry of its
// menu) whole in sight; every control Tab stops at, the shell's included, looks otherwise once it
// has the focus than just before (a focus ring); and within the page Tab never goes back up to a
// control above the last one in the same column (the order follows the page down, a box's rows in
// their turn).
#include "app/core/elections/election_service.h"
#include "app/widgets/long_list.h"
#include "tests/app/widgets/focus_seen.h"
#include "tests/app/widgets/help_button_reach.h"
#include "tests/app/widgets/hurried_user.h"
#include "tests/support/run_task.h"

namespace velmora::test {
namespace {

using app::LongList;

// More Tabs than the window has controls outside the long lists (whose rows End passes over): a
// walk that takes more never comes back to where it started.
constexpr int kMostTabs = 1500;

// The long list whose rows hold widget; null when it stands in none.
LongList* listHolding(const QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* list = qobject_cast<LongList*>(up))
            return list;
    }
    return nullptr;
}

// Where End goes to the last row when pressed: a button of a row, or the row itself. A field
// takes End for itself (a drop-down would choose its last entry).
bool passesEndOn(const QWidget* focus) {
    return qobject_cast<const QAbstractButton*>(focus) ||
           !(qobject_cast<const QComboBox*>(focus) || qobject_cast<const QLineEdit*>(focus) ||
             qobject_cast<const QAbstractSpinBox*>(focus) ||
             qobject_cast<const QAbstractScrollArea*>(focus) ||
             qobject_cast<const QAbstractSlider*>(focus));
}

// What of widget shows the focus: the current tab of a tab bar, else all of it.
QRect focusedPart(QWidget* widget) {
    if (auto* tabs = qobject_cast<QTabBar*>(widget))
        return shownPart(tabs, tabs->tabRect(tabs->currentIndex()));
    return shownPart(widget, widget->rect());
}

// Where a control stands in the page as a reader goes down it: at each level of scrolling, from the
// page's column down to the box the control scrolls in, the content that level scrolls and the
// place there of what the control stands in at the next level (or of the control itself), in the
// content's own coordinates, wherever that level is scrolled to.
struct PlaceInPage {
    QList<const QWidget*> contents;
    QList<QRect> places;
};

PlaceInPage placeInPage(QWidget* control, QWidget* page) {
    PlaceInPage place;
    const QWidget* inner = control;
    for (QWidget* up = control->parentWidget(); up && up != page->parentWidget();
         up = up->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
        if (!area || area->viewport() != up)
            continue;
        // up is an area's viewport: what it scrolls is its child holding inner.
        const QWidget* content = inner;
        while (content->parentWidget() != up)
            content = content->parentWidget();
        place.contents.prepend(content);
        place.places.prepend(QRect(inner->mapTo(content, QPoint(0, 0)), inner->size()));
        inner = area;
    }
    return place;
}

// Whether the control at to stands above the one at from in the same column: at the first level
// where they stand apart, wholly above it, and across from it.
bool standsAbove(const PlaceInPage& to, const PlaceInPage& from) {
    for (qsizetype level = 0; level < std::min(to.places.size(), from.places.size()); ++level) {
        if (to.contents.at(level) != from.contents.at(level))
            return false;
        const QRect above = to.places.at(level);
        const QRect below = from.places.at(level);
        if (above == below)
            continue;
        return above.bottom() < below.top() && above.left() <= below.right() &&
               below.left() <= above.right();
    }
    return false;
}

// Where Tab goes from from, as the window's order of Tab and Qt's rule say: the next control that
// takes the focus by Tab, shown and enabled (its focus proxy, for a control made of parts).
QWidget* nextStop(QWidget* from) {
    QWidget* window = from->window();
    for (QWidget* test = from->nextInFocusChain(); test && test != from;
         test = test->nextInFocusChain()) {
        QWidget* proxy = test;
        while (proxy->focusProxy())
            proxy = proxy->focusProxy();
        const bool partOfOne = proxy != test && proxy->isAncestorOf(test);
        if (proxy->isEnabled() && (proxy->focusPolicy() & Qt::TabFocus) && !partOfOne &&
            test->isVisibleTo(window) && test->isEnabled() && proxy != from)
            return proxy;
    }
    return nullptr;
}

class FocusClearOfHelpButton : public ThemedHurriedUser {
protected:
    // Lists longer than the window shows, and nothing written.
    FocusClearOfHelpButton() { longLists = true; }

    // The lists whose rows hold buttons run longer than the window too: each staff visitor
    // teaches a class of 15 learners of their own, an election's codes are issued to every
    // learner, and 30 guardians have portal access.
    void furnishMore() override {
        const DashboardSchool* made = school();
        if (!made)
            return;
        const TestBackend& db = TestBackend::get();
        db.sql(QStringLiteral("INSERT INTO public.class_teacher_assignments (school_id, class_id, "
                              "academic_year_id, teacher_user_id, can_register_learners) SELECT "
                              "$1::uuid, id, $2::uuid, CASE name WHEN 'Basic 7' THEN $3::uuid "
                              "ELSE $4::uuid END, true FROM public.classes WHERE school_id = "
                              "$1::uuid AND name IN ('Basic 7', 'Basic 8') RETURNING id"),
               {made->school.id, made->year, made->teacher.userId, made->school.admin.userId});
        db.sql(QStringLiteral("INSERT INTO public.portal_access (school_id, email, full_name, "
                              "role, status, phone) SELECT $1::uuid, 'walk.guardian' || n || '.' "
                              "|| $1::text || '@example.com', 'Walk Guardian ' || lpad(n::text, "
                              "2, '0'), 'guardian', 'active', '0244' || lpad(n::text, 6, '0') "
                              "FROM generate_series(1, 30) n RETURNING id"),
               {made->school.id});
        app::elections::ElectionService elections(*made->school.admin.client);
        const QString election =
            runTask(elections.create(made->year, QStringLiteral("Walk election")));
        runTask(elections.issue(election, std::nullopt));
    }

    QWidget* focusInPage() const {
        QWidget* focus = QApplication::focusWidget();
        return focus && window.page()->isAncestorOf(focus) ? focus : nullptr;
    }

    // The first control of the page in the order of Tab that a user sees and can click into.
    QWidget* firstControl() const {
        QWidget* page = window.page();
        for (QWidget* widget = page->nextInFocusChain(); widget != page;
             widget = widget->nextInFocusChain()) {
            if (page->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
                (widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<QScrollArea*>(widget) &&
                !focusedPart(widget).isEmpty())
                return widget;
        }
        return nullptr;
    }

    void fault(const QString& fault) {
        if (!m_faults.contains(fault))
            m_faults.append(fault);
    }

    // Presses key on the control with the focus and, once the window has settled, notes where
    // the focus went to when a page's control took it out of sight or under the help button, or
    // above the control Tab left in the same column; and, for Tab, whether the control it left
    // looked otherwise while it had the focus.
    void press(Qt::Key key, const QString& what) {
        QWidget* from = QApplication::focusWidget();
        ASSERT_NE(from, nullptr);
        // The control Tab is to reach, as it looks before: the same, as its scrolled content stands
        // then, once it has the focus, only where its look shows the focus. (Where Tab reaches
        // another, the page having put its order right on the way, the step is not judged.)
        const QPointer<QWidget> expected = key == Qt::Key_Tab ? nextStop(from) : nullptr;
        const QImage backdrop = expected ? backdropOf(expected) : QImage();
        const QImage unfocused = expected ? over(expected->grab().toImage(), backdrop) : QImage();
        QTest::keyClick(from, key);
        ASSERT_TRUE(layoutSettles(&window.window));
        if (expected && QApplication::focusWidget() == expected &&
            !toldApart(over(expected->grab().toImage(), backdrop), unfocused))
            fault(m_at + QStringLiteral(", ") + controlName(expected) +
                  QStringLiteral(": no focus seen on it"));
        QWidget* focus = focusInPage();
        if (!focus) {
            m_lastStop.reset();
            // A stop of the shell (an entry of its menu, the help button) comes into sight whole.
            QWidget* shell = QApplication::focusWidget();
            if (shell && shownPart(shell, shell->rect()) !=
                             QRect(shell->mapTo(shell->window(), QPoint(0, 0)), shell->size()))
                fault(m_at + QStringLiteral(", ") + what + QStringLiteral(" to ") +
                      controlName(shell) + QStringLiteral(": out of sight"));
            return;
        }
        const PlaceInPage place = placeInPage(focus, window.page());
        if (key == Qt::Key_Tab && m_lastStop && standsAbove(place, *m_lastStop))
            fault(m_at + QStringLiteral(", Tab from ") + m_lastStopName +
                  QStringLiteral(" up to ") + controlName(focus));
        m_lastStop = place;
        m_lastStopName = controlName(focus);
        const QRect shown = focusedPart(focus);
        const QString step = m_at + QStringLiteral(", ") + what + QStringLiteral(" to ") +
                             controlName(focus) + QStringLiteral(": ");
        if (shown.isEmpty())
            fault(step + QStringLiteral("out of sight"));
        // A list that takes the focus itself, for its keys to scroll it, shows in part.
        else if (shown.intersects(m_button) && !qobject_cast<QAbstractScrollArea*>(focus))
            fault(step + QStringLiteral("under the help button"));
    }

    // From the page's first control, Tab until the focus comes back to it, pressing End in the
    // first row of each long list the focus comes to; then End in each long list it did not come
    // to, from a row in sight.
    void walkTheKeyboard() {
        QList<QPointer<LongList>> ended;
        const QPointer<QWidget> first = firstControl();
        // Keys go to the window in front.
        window.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
        if (first) {
            first->setFocus(Qt::MouseFocusReason);
            m_lastStop = placeInPage(first, window.page());
            m_lastStopName = controlName(first);
            int tabs = 0;
            for (; tabs < kMostTabs; ++tabs) {
                QWidget* focus = QApplication::focusWidget();
                if (!focus)
                    break;
                LongList* list = window.page()->isAncestorOf(focus) ? listHolding(focus) : nullptr;
                if (list && !ended.contains(list) && passesEndOn(focus)) {
                    ended.append(list);
                    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_End, QStringLiteral("End in a list")));
                }
                ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab, QStringLiteral("Tab")));
                if (QApplication::focusWidget() == focus) {
                    m_faults.append(m_at + QStringLiteral(", Tab: stays on ") + controlName(focus));
                    break;
                }
                if (!first || QApplication::focusWidget() == first)
                    break;
            }
            if (tabs == kMostTabs)
                m_faults.append(m_at + QStringLiteral(": Tab never comes back to ") +
                                controlName(first));
        }
        for (LongList* list : window.page()->findChildren<LongList*>()) {
            if (!list->isVisible() || ended.contains(list))
                continue;
            QWidget* row = rowToClickInto(list);
            if (!row)
                continue;
            ended.append(list);
            bringIntoView(row);
            row->setFocus(Qt::MouseFocusReason);
            m_lastStop.reset();
            ASSERT_NO_FATAL_FAILURE(press(Qt::Key_End, QStringLiteral("End in a list")));
        }
    }

    // A control of a row of list that shows, which End passes on from; null when none has one.
    static QWidget* rowToClickInto(LongList* list) {
        for (int index = 0; index < list->count(); ++index) {
            QWidget* row = list->rowWidget(index);
            if (!row || !row->isVisible())
                continue;
            QList<QWidget*> controls = row->findChildren<QWidget*>();
            controls.prepend(row);
            for (QWidget* control : std::as_const(controls)) {
                if (control->isVisible() && control->isEnabled() &&
                    (control->focusPolicy() & Qt::ClickFocus) && passesEndOn(control))
                    return control;
            }
        }
        return nullptr;
    }

    // The page and each tab of the tab bars it shows, walked by the keyboard.
    void walkAt(QSize size) {
        window.resize(size.width(), size.height());
        settle();
        ASSERT_NO_FATAL_FAILURE(backToThePage());
        QWidget* help = helpButtonOf(window);
        ASSERT_NE(help, nullptr);
        m_button = shownPart(help, help->rect());
        QList<QTabBar*> bars;
        for (QTabBar* bar : window.page()->findChildren<QTabBar*>()) {
            if (bar->isVisible())
                bars.append(bar);
        }
        const QString at = QStringLiteral("%1 by %2").arg(size.width()).arg(size.height());
        m_at = at;
        ASSERT_NO_FATAL_FAILURE(walkTheKeyboard());
        for (QTabBar* bar : bars) {
            for (int index = 0; index < bar->count(); ++index) {
                if (!bar->isTabEnabled(index) || index == bar->currentIndex())
                    continue;
                bar->setCurrentIndex(index);
                settle();
                m_at = at + QStringLiteral(", tab ") + bar->tabText(index);
                ASSERT_NO_FATAL_FAILURE(walkTheKeyboard());
            }
        }
    }

    QRect m_button;
    QString m_at;
    QStringList m_faults;
    // Where the control the focus last stood on in the page stands, while it stays in the page.
    std::optional<PlaceInPage> m_lastStop;
    QString m_lastStopName;
};

TEST_P(FocusClearOfHelpButton, EndInListsAndTabKeepTheFocusInSightAndClearOfTheHelpButton) {
    if (!window.shell())
        GTEST_SKIP() << "no help button outside the workspace";
    // The voter register shows once the election is chosen.
    if (chooseOption(window.page(), QStringLiteral("Election"),
                     QStringLiteral("Walk election (draft)")))
        settle();
    for (const QSize size : {QSize(1366, 768), QSize(1366, 600), QSize(420, 800)})
        ASSERT_NO_FATAL_FAILURE(walkAt(size));
    EXPECT_EQ(m_faults.join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, FocusClearOfHelpButton, ::testing::ValuesIn(everyStaffVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
