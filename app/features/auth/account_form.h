#pragma once

#include "app/theme/styles.h"

#include <QString>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmora::app {

class GlassCard;

// Building blocks the account pages share: the glass backdrop with its centred column, the
// account card, captioned fields with icons, the password eye, the error line and the busy ring.
namespace account_form {

// The column, at most maxWidth wide and centred, scrolling on the glass background.
QWidget* glassBackdrop(QWidget* column, int maxWidth = 420);
// The column, at most maxWidth wide, centred in a widget with 24 pixels around it.
QWidget* centredColumn(QWidget* column, int maxWidth);
// The card of the sign-in and recovery pages: white at 50 %, 24 pixels inside.
GlassCard* card(QWidget* inner);

// A text field known by label, with the named icon at its start (none when empty).
QLineEdit* field(const QString& label, const QString& iconName = {});
// The field under its caption: the label stays readable while the user types.
QWidget* captioned(QLineEdit* field);
// The eye at the end of a password field; the caller reacts to its triggered signal and shows or
// hides its fields through setPasswordShown.
QAction* addEye(QLineEdit* field);
// Shows the field's text in the clear or masked, and its eye to match.
void setPasswordShown(QLineEdit* field, QAction* eye, bool textShown);

// A hidden line in the error tone.
QLabel* errorLine();
// Shows text in line (an empty text hides it); the line speaks of field, when one is given, and
// clears as soon as the user changes that field.
void showError(QLabel* line, const QString& text, QWidget* field = nullptr);

QPushButton* button(const QString& text, const QString& variant = {});
// A small spinning ring that a busy button shows instead of its label (white for a filled button).
QWidget* busyRing(QWidget* parent, theme::Tone tone = theme::Tone::OnAccent);
// A hidden tinted box with an icon and a sentence, which it sets in *textOut: the error or
// success message of an account card.
QFrame* messageBox(const QString& iconName, theme::Tone tone, theme::Surface surface,
                   QLabel** textOut);
// The application icon on a rounded tile of the given size.
QWidget* appIconTile(int size, int radius);

// Goes to a location through the router that shows widget; nothing when none does.
void goTo(const QWidget* widget, const QString& location);

} // namespace account_form

} // namespace velmora::app
