/*
 * Builds the application's light look as one value and installs it in Qt. The palette, the font
 * and the style sheet share the colours of colors, and apply() loads the bundled fonts before it
 * hands the three parts over. The sheet picks widgets by class and by dynamic properties such as
 * variant, role and card, so a widget takes on a look by carrying the property.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_colors.h"

#include <QApplication>
#include <QFontDatabase>

namespace velmora::app {

namespace {

// Alpha is written on the 0 to 255 scale and not as a fraction: red 0, green 113, blue 227 at
// alpha 110 gives "rgba(0,113,227,110)".
QString css(quint32 argb) {
    const QColor color = colors::argb(argb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

void loadEmbeddedFonts() {
    // A function-local static is initialised once, so a second apply() neither registers the fonts
    // again nor repeats the substitution.
    static const bool loaded = [] {
        for (const char* file : {":/fonts/NotoSans-Regular.ttf", ":/fonts/NotoSans-Bold.ttf",
                                 ":/fonts/NotoSans-Italic.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        // Where the system lacks the family that fontFamily() names, Qt resolves it to the bundled
        // Noto Sans.
        QFont::insertSubstitution(AppTheme::fontFamily(), QStringLiteral("Noto Sans"));
        return true;
    }();
    Q_UNUSED(loaded);
}

QString styleSheet() {
    // The order of the button rules matters. A variant selector and :disabled weigh the same, so
    // the later rule wins: the transparent backgrounds stand after QPushButton:disabled and
    // therefore hold for disabled outlined and text buttons too. Input fields carry a transparent
    // border as wide as the focus border, so their content does not shift when they gain focus.
    return QStringLiteral(R"(
QWidget { color: %1; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {
  background: %2; border: 1.5px solid transparent; border-radius: 14px; padding: 15px 16px;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus { border: 1.5px solid %3; }
QLabel[role="fieldLabel"] { color: %4; }
QPushButton {
  min-height: 48px; padding: 14px 20px; border-radius: 14px; font-weight: 600;
  background: %3; color: %5; border: none;
}
QPushButton:disabled { background: rgba(0,113,227,110); }
QPushButton[variant="outlined"] { background: transparent; color: %3; border: 1px solid %6; }
QPushButton[variant="text"] {
  min-height: 0px; padding: 8px 12px; border-radius: 12px; background: transparent; color: %3;
}
QPushButton[variant="outlined"]:disabled, QPushButton[variant="text"]:disabled { color: %4; }
QFrame[frameShape="4"] { border: none; background: %6; min-height: 1px; max-height: 1px; }
QFrame[card="true"] { background: %7; border-radius: 18px; }
QToolTip { color: %1; background: white; border: 1px solid %6; }
)")
        .arg(css(colors::onSurface), css(colors::fieldFill), css(colors::primary),
             css(colors::secondaryText), css(colors::onPrimary), css(colors::translucentWhite),
             css(colors::card));
}

} // namespace

QString AppTheme::fontFamily() {
    return QStringLiteral(".SF Pro Display");
}

AppThemeData AppTheme::light() {
    AppThemeData theme;
    QPalette& palette = theme.palette;
    // setColor() without a colour group sets the active, inactive and disabled groups alike, so
    // the palette itself does not grey out disabled widgets.
    palette.setColor(QPalette::Window, colors::argb(colors::pageBackground));
    palette.setColor(QPalette::WindowText, colors::argb(colors::onSurface));
    palette.setColor(QPalette::Base, colors::argb(colors::fieldFill));
    palette.setColor(QPalette::AlternateBase, colors::argb(colors::surface));
    palette.setColor(QPalette::Text, colors::argb(colors::onSurface));
    palette.setColor(QPalette::Button, colors::argb(colors::primary));
    palette.setColor(QPalette::ButtonText, colors::argb(colors::onPrimary));
    palette.setColor(QPalette::Highlight, colors::argb(colors::primary));
    palette.setColor(QPalette::HighlightedText, colors::argb(colors::onPrimary));
    palette.setColor(QPalette::PlaceholderText, colors::argb(colors::secondaryText));
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, colors::argb(colors::onSurface));
    theme.font = QFont(fontFamily());
    theme.font.setPointSizeF(10.5);
    theme.styleSheet = styleSheet();
    return theme;
}

void AppTheme::apply(QApplication& application) {
    loadEmbeddedFonts();
    const AppThemeData theme = light();
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    application.setStyleSheet(theme.styleSheet);
}

} // namespace velmora::app
