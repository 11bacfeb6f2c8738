#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace velmora::test {

// The text field a user knows by its label (placeholder or caption).
QLineEdit* fieldLabelled(QWidget* root, const QString& label);
// Types into the labelled field as a user would, replacing what it held.
void typeInto(QWidget* root, const QString& label, const QString& text);
// The visible push button showing exactly this text.
QPushButton* buttonShowing(QWidget* root, const QString& text);

// The visible drop-down a user knows by its label.
QComboBox* dropDownLabelled(QWidget* root, const QString& label);
// The options its list shows, in order.
QStringList optionsOf(QWidget* root, const QString& label);
// Opens the labelled drop-down and clicks the option showing exactly this text, as a user would.
// False when the drop-down is missing or disabled or has no such option.
bool chooseOption(QWidget* root, const QString& label, const QString& option);

// Clicks the visible push button showing exactly text (not a title that reads the same); false
// when there is none or it is disabled.
bool press(QWidget* root, const QString& text);

// Picks the entry showing text in the drop-down known by label, as a user would. False when there
// is no such drop-down or entry.
bool choose(QWidget* root, const QString& label, const QString& text);

// The visible button (its text or tooltip equal to action) that stands nearest to the visible
// text near: in the smallest part of the screen holding both, such as the row of a list. Null
// when none.
QAbstractButton* buttonNear(QWidget* root, const QString& near, const QString& action);
// Clicks it, waiting a moment for it to be drawn and enabled (a list may be redrawing); false
// when it does not come.
bool clickNear(QWidget* root, const QString& near, const QString& action);

// Waits until text shows under root (substring), and says which text never came.
::testing::AssertionResult showsSoon(QWidget* root, const QString& text);
// Waits until a widget under root draws exactly text, such as a list row's name.
::testing::AssertionResult drawsSoon(QWidget* root, const QString& text);

// The dialog shown last under root (dialogs are drawn inside the window), waiting a moment for
// one to open; null when none opens.
QWidget* shownDialog(QWidget* root);
// Whether a dialog shows under root now, without waiting for one to open: wait for a dialog to
// close with waitUntil([&] { return !showsDialog(root); }).
bool showsDialog(QWidget* root);

// The visible tool button with this tooltip on the line (an ancestor of the widget) showing
// lineText; null when there is none.
QToolButton* toolButtonOnLine(QWidget* root, const QString& lineText, const QString& toolTip);
// Picks the entry showing text from the tool button's menu. False when it has no such entry.
bool chooseFromMenu(QToolButton* button, const QString& text);

} // namespace velmora::test
