// The shell's floating help button over every page of the workspace, against the local backend:
// on each route, as each staff role that may open it, in a school whose lists run longer than the
// window, on each tab of the page, on a wide window and at a phone's width, every list scrolled to
// its end (as a user reaching for its last row does): no control a user can reach is under the
// help button. Every page leaves room for it below its last control.
#include "tests/app/widgets/hurried_user.h"

namespace velmora::test {
namespace {

// The part of rect of widget (in widget's coordinates) that the window shows: cut by widget and
// by every widget holding it; empty when it is scrolled or cut out of sight. In the window's
// coordinates.
QRect shownPart(const QWidget* widget, const QRect& rect) {
    if (!widget->isVisible())
        return {};
    const QWidget* window = widget->window();
    QRect shown(widget->mapTo(window, rect.topLeft()), rect.size());
    for (const QWidget* holder = widget; holder && holder != window;
         holder = holder->parentWidget())
        shown &= QRect(holder->mapTo(window, QPoint(0, 0)), holder->size());
    return shown;
}

// A control a user clicks or types into, enabled; the parts of scroll bars and tab bars are not
// (a tab bar counts by its tabs).
bool isControl(const QWidget* widget) {
    if (!widget->isEnabled())
        return false;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !qobject_cast<QTabBar*>(button->parentWidget()) &&
               !qobject_cast<QScrollBar*>(button->parentWidget());
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !qobject_cast<QComboBox*>(line->parentWidget()) &&
               !qobject_cast<QAbstractSpinBox*>(line->parentWidget());
    return qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           (qobject_cast<const QAbstractSlider*>(widget) &&
            !qobject_cast<const QScrollBar*>(widget));
}

QString controlName(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return QStringLiteral("button ") + nameOfButton(button);
    const QString text = visibleText(widget);
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
           (widget->accessibleName().isEmpty() ? text : widget->accessibleName());
}

class HelpButtonRoom : public HurriedUser {
protected:
    // Lists longer than the window shows, and nothing written.
    HelpButtonRoom() { longLists = true; }

    QWidget* helpButton() {
        if (!window.shell())
            return nullptr;
        for (QToolButton* button : window.shell()->findChildren<QToolButton*>()) {
            if (button->isVisible() && button->toolTip() == QLatin1String("Help and support"))
                return button;
        }
        return nullptr;
    }

    // Scrolls every list of the page to its end, down and sideways, the outer ones first, as a
    // user reaching for the last rows does.
    void scrollToTheEnds() {
        for (QAbstractScrollArea* area : window.page()->findChildren<QAbstractScrollArea*>()) {
            if (!area->isVisible() || qobject_cast<QHeaderView*>(area) ||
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
            if (isControl(widget) && shownPart(widget, widget->rect()).intersects(button))
                under.append(QString::fromStdString(where) + QStringLiteral(": ") +
                             controlName(widget));
        }
        return under;
    }

    // The page and each tab of the tab bars it shows, every list at its end.
    void expectRoomAt(int width) {
        window.resize(width, 900);
        settle();
        ASSERT_NO_FATAL_FAILURE(backToThePage());
        QList<QTabBar*> bars;
        for (QTabBar* bar : window.page()->findChildren<QTabBar*>()) {
            if (bar->isVisible())
                bars.append(bar);
        }
        QStringList under;
        const std::string at = std::to_string(width) + " px";
        ASSERT_NO_FATAL_FAILURE(scrollToTheEnds());
        under += controlsUnderTheButton(at);
        for (QTabBar* bar : bars) {
            for (int index = 0; index < bar->count(); ++index) {
                if (!bar->isTabEnabled(index) || index == bar->currentIndex())
                    continue;
                bar->setCurrentIndex(index);
                settle();
                ASSERT_NO_FATAL_FAILURE(scrollToTheEnds());
                under += controlsUnderTheButton(at + ", tab " + bar->tabText(index).toStdString());
            }
        }
        EXPECT_EQ(under.join(QLatin1Char('\n')).toStdString(), "")
            << "under the help button at " << at;
    }
};

TEST_P(HelpButtonRoom, NoControlIsUnderTheHelpButtonAtAnyListsEnd) {
    if (!window.shell())
        GTEST_SKIP() << "no help button outside the workspace";
    ASSERT_NE(helpButton(), nullptr);
    for (const int width : {1366, 420})
        ASSERT_NO_FATAL_FAILURE(expectRoomAt(width));
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, HelpButtonRoom, ::testing::ValuesIn(everyStaffVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
