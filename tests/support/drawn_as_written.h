#pragma once

#include <QStringList>

class QLabel;
class QWidget;

namespace velmora::test {

// Whether label draws its text as markup (rich text), by the format it was given or, where it was
// left to guess, by what its text looks like; otherwise it draws every character as it stands.
bool drawsAsMarkup(const QLabel* label);

// The visible labels under root (root included) that draw their text as markup, each named by
// its text.
QStringList labelsDrawnAsMarkup(QWidget* root);

// The texts of the visible buttons, check boxes and tabs under root, and of the entries of their
// menus, that hold an "&" taken as a shortcut's mark, which is not drawn and underlines the next
// character: each named by its text.
QStringList textsLosingAnAmpersand(QWidget* root);

// The tooltips of the visible widgets under root that hold "<" or "&", each shown as resting the
// pointer on its widget shows it, whose tip draws them as markup or shows other than the
// widget's text: each named by the widget's tooltip and what the tip showed.
QStringList tooltipsDrawnAsMarkup(QWidget* root);

} // namespace velmora::test
