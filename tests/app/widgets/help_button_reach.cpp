/*
 * Finds the help button by its tooltip and works out which part of a widget is left in sight, so
 * that a caller can intersect the two in window coordinates. Controls are told by their Qt class,
 * and the inner parts of compound widgets are left out so that one control is not counted twice.
 */
#include "tests/app/widgets/help_button_reach.h"

#include "tests/app/widgets/hurried_user.h"

namespace velmora::test {

QWidget* helpButtonOf(const AppWindow& window) {
    if (!window.shell())
        return nullptr;
    for (QToolButton* button : window.shell()->findChildren<QToolButton*>()) {
        if (button->isVisible() && button->toolTip() == QLatin1String("Help and support"))
            return button;
    }
    return nullptr;
}

QRect shownPart(const QWidget* widget, const QRect& rect) {
    if (!widget->isVisible())
        return {};
    const QWidget* window = widget->window();
    QRect shown(widget->mapTo(window, rect.topLeft()), rect.size());
    // Each holder cuts the rest further: a row 40 high whose lower half lies below its viewport
    // keeps 20. Once nothing is left the rectangle stays null, and a null one intersects nothing.
    for (const QWidget* holder = widget; holder && holder != window;
         holder = holder->parentWidget())
        shown &= QRect(holder->mapTo(window, QPoint(0, 0)), holder->size());
    return shown;
}

bool isControl(const QWidget* widget) {
    if (!widget->isEnabled())
        return false;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !qobject_cast<QTabBar*>(button->parentWidget()) &&
               !qobject_cast<QScrollBar*>(button->parentWidget());
    // The line edit inside a drop-down or spin box is left to its parent, which counts below.
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !qobject_cast<QComboBox*>(line->parentWidget()) &&
               !qobject_cast<QAbstractSpinBox*>(line->parentWidget());
    // QScrollBar is itself a QAbstractSlider, so it has to be ruled out by name.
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

} // namespace velmora::test
