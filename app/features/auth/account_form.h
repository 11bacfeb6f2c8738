#pragma once

#include <QIcon>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmora::app {

class GlassCard;

// Building blocks the account pages share: the glass backdrop with its centred column, the
// account card, fields with small line icons, the password eye and the error line.
namespace account_form {

inline constexpr quint32 errorRed = 0xFFB42318;

enum class Glyph {
    Mail,
    Lock,
    Shield,
    Eye,
    EyeOff,
    LockReset,
    MailRead,
    Family,
    Google,
    School,
    Checklist,
    Badge,
    Insights,
    Info,
    Error,
    Check,
    SignIn,
};
QIcon icon(Glyph glyph, const QColor& colour = QColor(0x6E, 0x6E, 0x73));

// The column, at most maxWidth wide and centred, scrolling on the glass background.
QWidget* glassBackdrop(QWidget* column, int maxWidth = 420);
// The column, at most maxWidth wide, centred in a widget with 24 pixels around it.
QWidget* centredColumn(QWidget* column, int maxWidth);
// The card of the sign-in and recovery pages: white at 50 %, 24 pixels inside.
GlassCard* card(QWidget* inner);

QLineEdit* field(const QString& label, Glyph glyph);
// The eye at the end of a password field; the caller reacts to its triggered signal, sets the
// echo mode of its fields and the glyph through setEyeShown.
QAction* addEye(QLineEdit* field);
void setEyeShown(QAction* eye, bool textShown);

// A hidden line in the account pages' error red.
QLabel* errorLine();
void showError(QLabel* line, const QString& text); // an empty text hides it

QPushButton* button(const QString& text, const QString& variant = {});
// A small white spinning ring that a busy button shows instead of its label.
QWidget* busyRing(QWidget* parent);

// Goes to a location through the router that shows widget; nothing when none does.
void goTo(const QWidget* widget, const QString& location);

} // namespace account_form

} // namespace velmora::app
