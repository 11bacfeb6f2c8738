// The keyboard on every page of the workspace, against the local backend, with the shell's floating
// help button over the window's corner: on each route, as each staff role that may open it, in a
// school whose lists run longer than the window, on each tab of the page, on a wide window and at
// a phone's width. The user clicks into the page's first control and Tabs through the window
// until the focus comes back there, pressing End in each long list on the way (and in each one
// Tab does not reach, after clicking into one of its rows): after each key the control that has
// the focus is in sight and not under the help button.
#include "app/core/elections/election_service.h"
#include "app/widgets/long_list.h"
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

class FocusClearOfHelpButton : public HurriedUser {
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

    // Presses key on the control with the focus and, once the window has settled, notes where
    // the focus went to when a page's control took it out of sight or under the help button. A
    // scroll area of the page that takes the focus itself is no control.
    void press(Qt::Key key, const QString& what) {
        QWidget* from = QApplication::focusWidget();
        ASSERT_NE(from, nullptr);
        QTest::keyClick(from, key);
        ASSERT_TRUE(layoutSettles(&window.window));
        QWidget* focus = focusInPage();
        if (!focus || qobject_cast<QScrollArea*>(focus))
            return;
        const QRect shown = focusedPart(focus);
        const QString step = m_at + QStringLiteral(", ") + what + QStringLiteral(" to ") +
                             controlName(focus) + QStringLiteral(": ");
        if (shown.isEmpty())
            m_faults.append(step + QStringLiteral("out of sight"));
        else if (shown.intersects(m_button))
            m_faults.append(step + QStringLiteral("under the help button"));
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
    void walkAt(int width) {
        window.resize(width, 900);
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
        const QString at = QString::number(width) + QStringLiteral(" px");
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
};

TEST_P(FocusClearOfHelpButton, EndInListsAndTabKeepTheFocusInSightAndClearOfTheHelpButton) {
    if (!window.shell())
        GTEST_SKIP() << "no help button outside the workspace";
    // The voter register shows once the election is chosen.
    if (chooseOption(window.page(), QStringLiteral("Election"),
                     QStringLiteral("Walk election (draft)")))
        settle();
    for (const int width : {1366, 420})
        ASSERT_NO_FATAL_FAILURE(walkAt(width));
    EXPECT_EQ(m_faults.join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, FocusClearOfHelpButton, ::testing::ValuesIn(everyStaffVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
