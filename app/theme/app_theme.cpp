/*
 * Turns the colour constants into the look of the whole application: a palette, a default font and
 * one style sheet. apply() registers the fonts, has light() assemble the three values and then
 * sets them on the application. light() gets the sheet from styleSheet(), which walks the template
 * once and puts a css() colour or the arrow's file path in place of each {name}. The fonts, the
 * arrow file, the name table and the pattern hang on function-local statics, so they are made on
 * first use and kept. Widgets choose their rules through dynamic properties such as variant, tone
 * and surface.
 */
#include "app/theme/app_theme.h"

#include "app/theme/app_colors.h"
#include "app/theme/icons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace velmora::app {

namespace {

// Writes a colour in the form that Qt style sheets read, with alpha moved from the front to the
// end and given from 0 to 255 like the other channels. For primaryTint, 0x240071E3, the parts are
// 0x00, 0x71, 0xE3 and 0x24, so the result is rgba(0,113,227,36).
QString css(quint32 argb) {
    const QColor color = colors::argb(argb);
    // Each arg() fills the lowest-numbered marker still left, so the calls have to stay in the
    // order red, green, blue, alpha. The inserted numbers contain no percent sign and cannot
    // disturb the later calls.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Does its work in the initialiser of a static, so further calls of apply() do not register the
// fonts again. The paths point into the Qt resources, which therefore have to be registered before
// the first call; a later call does not try again.
void loadEmbeddedFonts() {
    static const bool loaded = [] {
        for (const char* file : {":/fonts/NotoSans-Regular.ttf", ":/fonts/NotoSans-Bold.ttf",
                                 ":/fonts/NotoSans-Italic.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        // Where the theme's family is not installed, Qt goes on to Noto Sans, the family of the
        // files registered above. A system that has the first family keeps using it.
        QFont::insertSubstitution(AppTheme::fontFamily(), QStringLiteral("Noto Sans"));
        // The value has no meaning of its own; it gives the static something to hold so that the
        // lambda runs once.
        return true;
    }();
    Q_UNUSED(loaded);
}

// The fields' drop-down arrow, drawn from the icon font in the secondary text colour into a file
// that the style sheet can name; the file lasts as long as the program.
QString dropDownArrowFile() {
    // Declared before file, whose initialiser asks it for a path. QTemporaryDir removes the folder
    // and its contents when it is destroyed, so it has to be static: a plain local would take the
    // picture away on return, while the style sheet still names it.
    static QTemporaryDir folder;
    // The picture is drawn and saved on the first call; later calls return the stored path, so
    // building the sheet again writes no second file.
    static const QString file = [] {
        const QString path = folder.filePath(QStringLiteral("expand_more.png"));
        // Drawn at twice the 20 by 20 pixels that the sheet gives the arrow, which leaves detail
        // for a display scale of 2. Pixmaps need a running QGuiApplication, and this rule passes
        // on to each function that leads here. The colour is fixed in the picture, so a rule in
        // the sheet cannot recolour the arrow.
        theme::icon(QStringLiteral("expand_more"), colors::argb(colors::secondaryText))
            .pixmap(QSize(40, 40))
            .save(path);
        return path;
    }();
    return file;
}

// The style sheet names its colours as {name}; they are filled in from the palette of colours
// ({dropDownArrow} names the arrow's file).
const char* styleSheetTemplate = R"(
QWidget { color: {onSurface}; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {
  background: {fieldFill}; border: 1.5px solid {fieldBorder}; border-radius: 14px;
  padding: 13px 16px; selection-background-color: {primary}; selection-color: {onPrimary};
}
QLineEdit:hover, QPlainTextEdit:hover, QTextEdit:hover, QComboBox:hover, QSpinBox:hover,
QDoubleSpinBox:hover, QDateEdit:hover { border-color: {fieldBorderHover}; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus { border: 1.5px solid {primary}; }
QLineEdit:disabled, QComboBox:disabled { color: {disabledText}; }
QComboBox::drop-down {
  subcontrol-origin: padding; subcontrol-position: center right; width: 20px; border: none;
  background: transparent;
}
QComboBox::down-arrow { image: url({dropDownArrow}); width: 20px; height: 20px; }
QToolButton::menu-indicator { image: none; width: 0px; }
QLineEdit[fieldStyle="compact"] { padding: 6px 10px; border-radius: 10px; }
QTextEdit[fieldStyle="text"], QTextEdit[fieldStyle="text"]:hover,
QTextEdit[fieldStyle="text"]:focus { background: transparent; border: none; padding: 0px; }
QLabel[role="fieldLabel"] { color: {secondaryText}; }

QPushButton {
  min-height: 20px; padding: 12px 20px; border-radius: 14px; font-weight: 600;
  background: {primary}; color: {onPrimary}; border: 2px solid transparent; outline: none;
}
QPushButton:hover { background: {primaryHover}; }
QPushButton:pressed { background: {primaryPressed}; }
QPushButton:focus { border-color: {focusRingOnPrimary}; }
QPushButton:disabled { background: {primaryDisabled}; }
QPushButton[variant="bright"] { background: {primaryBright}; }
QPushButton[variant="bright"]:disabled { background: {primaryDisabled}; }
QPushButton[variant="outlined"] {
  background: transparent; color: {primaryText}; border: 1px solid {fieldBorder};
}
QPushButton[variant="outlined"]:hover { background: {hoverTint}; }
QPushButton[variant="outlined"]:focus { border: 2px solid {focusRing}; padding: 11px 19px; }
QPushButton[variant="text"] {
  min-height: 18px; padding: 6px 12px; border-radius: 12px; background: transparent;
  color: {primaryText};
}
QPushButton[variant="text"]:hover { background: {hoverTint}; }
QPushButton[variant="text"]:focus { border-color: {focusRing}; }
QPushButton[variant="text"]:pressed { background: {pressedTint}; }
QPushButton[variant="outlined"]:disabled, QPushButton[variant="text"]:disabled {
  color: {disabledText}; background: transparent;
}
QPushButton[variant="outlined"]:checked {
  background: {accentTint}; border: 1.5px solid {primary}; color: {primaryText};
}
QPushButton[variant="outlined"]:checked:disabled { background: {accentTint}; color: {disabledText}; }
QPushButton[variant="outlined"]:checked:focus {
  border: 2px solid {focusRingOnPrimary}; padding: 11px 19px;
}
QPushButton[variant="menuEntry"] {
  min-height: 20px; padding: 5px 10px; border-radius: 10px; text-align: left;
  background: transparent; color: {onSurface}; font-weight: 500; border: 1px solid transparent;
}
QPushButton[variant="menuEntry"]:hover { background: {hoverTint}; }
QPushButton[variant="menuEntry"]:pressed { background: {pressedTint}; }
QPushButton[variant="menuEntry"]:focus { border: 1px solid {primary}; }
QPushButton[variant="menuEntry"][current="true"] {
  background: {primaryTint}; color: {primaryText}; font-weight: 600;
}
QPushButton[variant="field"] {
  background: {fieldFill}; color: {onSurface}; border: 1.5px solid {fieldBorder};
  padding: 13px 16px; font-weight: 400; text-align: left;
}
QPushButton[variant="field"]:hover, QPushButton[variant="field"]:pressed {
  background: {fieldFill}; border-color: {fieldBorderHover};
}
QPushButton[variant="field"]:focus { border: 1.5px solid {primary}; }

QToolButton {
  border: 1px solid transparent; border-radius: 12px; padding: 6px; background: transparent;
  outline: none;
}
QToolButton:hover { background: {hoverTint}; }
QToolButton:pressed { background: {pressedTint}; }
QToolButton:focus { border-color: {focusRing}; }
QToolButton[variant="floating"] { background: {primary}; border: none; border-radius: 28px; }
QToolButton[variant="floating"]:hover { background: {primaryHover}; }
QToolButton[variant="floating"]:focus { border: 3px solid {focusRingOnPrimary}; }

QCheckBox { border: 2px solid transparent; border-radius: 6px; padding: 1px; }
QCheckBox:focus { border-color: {focusRing}; }
velmora--app--WrappingCheckBox { border: none; padding: 0px; }

QScrollArea { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0px 2px 2px 2px; }
QScrollBar::handle:vertical { background: {scrollHandle}; border-radius: 4px; min-height: 36px; }
QScrollBar::handle:horizontal { background: {scrollHandle}; border-radius: 4px; min-width: 36px; }
QScrollBar::handle:hover { background: {scrollHandleHover}; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QMenu {
  background: {solidCard}; border: 1px solid {cardBorder}; border-radius: 12px; padding: 6px;
}
QMenu::item { padding: 9px 18px; border-radius: 8px; color: {onSurface}; background: transparent; }
QMenu::item:selected { background: {primaryTint}; color: {primaryText}; }
QMenu::separator { height: 1px; background: {divider}; margin: 4px 8px; }

QProgressBar { border: none; border-radius: 3px; background: {primaryTint}; max-height: 6px; }
QProgressBar::chunk { border-radius: 3px; background: {primary}; }
QFrame[frameShape="4"] { border: none; background: {translucentWhite}; min-height: 1px; max-height: 1px; }
QFrame[card="true"] { background: {card}; border-radius: 18px; }
QToolTip { color: {onSurface}; background: {solidCard}; border: 1px solid {cardBorder}; }

*[tone="secondary"] { color: {secondaryText}; }
*[tone="accent"] { color: {primaryText}; }
*[tone="error"] { color: {error}; }
*[tone="success"] { color: {success}; }
*[tone="danger"] { color: {danger}; }
*[tone="warning"] { color: {warning}; }
*[tone="onAccent"] { color: {onPrimary}; }
*[tone="onHero"] { color: {onHero}; }
*[tone="onHeroMuted"] { color: {onHeroMuted}; }
*[tone="onDark"] { color: {onSnackBar}; }
QPushButton[variant="text"][tone="onDarkAction"] { color: {snackBarAction}; }

*[surface="hero"] {
  border-radius: 28px;
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 {heroStart}, stop:1 {heroEnd});
}
*[surface="heroBanner"] {
  border-radius: 22px;
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 {heroStart}, stop:1 {heroEnd});
}
*[surface="heroChip"] { background: {heroTile}; border-radius: 14px; }
*[surface="heroTile"] { background: {heroTile}; border-radius: 12px; }
*[surface="card"] { background: {solidCard}; border: 1px solid {cardBorder}; border-radius: 28px; }
*[surface="card"] QLineEdit { background: {fieldFillMuted}; }
*[surface="errorBox"] {
  background: {errorContainer}; border: 1px solid {errorBorder}; border-radius: 14px;
}
*[surface="successBox"] {
  background: {successContainer}; border: 1px solid {successBorder}; border-radius: 14px;
}
*[surface="dangerBox"] { background: {dangerContainer}; border-radius: 10px; padding: 10px; }
*[surface="dangerBadge"] { background: {dangerBadge}; border-radius: 32px; }
*[surface="darkTile"] { background: {darkTile}; border-radius: 19px; }
*[surface="lightTile"] { background: {solidCard}; border-radius: 12px; }
*[surface="chip"] { background: {translucentWhite}; border-radius: 16px; }
QLabel[surface="pill"] {
  background: {solidCard}; border: 1px solid {cardBorder}; border-radius: 12px; padding: 4px 12px;
}
*[surface="sidebar"] { background: {sidebar}; border-right: 1px solid {divider}; }
*[surface="dialog"] { background: {modalPanel}; border-radius: 28px; }
*[surface="sheet"] {
  background: {modalPanel}; border-top-left-radius: 28px; border-top-right-radius: 28px;
}
*[surface="tag"] { background: {primaryTint}; border-radius: 12px; padding: 4px 10px; }
*[surface="avatar"] { background: {primaryTint}; color: {primaryText}; border-radius: 20px; }
QTabBar { qproperty-drawBase: 0; }
QTabBar::tab {
  background: transparent; color: {secondaryText}; padding: 12px 8px; font-weight: 600;
  border: none; border-bottom: 2px solid {divider};
}
QTabBar::tab:hover { color: {onSurface}; background: {hoverTint}; }
QTabBar::tab:selected { color: {primaryText}; border-bottom: 2px solid {primary}; }
QTabBar QToolButton { background: {solidCard}; border: 1px solid {cardBorder}; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: transparent; }
QCalendarWidget QToolButton { color: {onSurface}; font-weight: 600; padding: 6px 10px; }
QCalendarWidget QSpinBox { padding: 0px 6px; border-radius: 8px; font-weight: 600; }
QCalendarWidget QAbstractItemView:enabled {
  background: {solidCard}; selection-background-color: {primary}; selection-color: {onPrimary};
}
QCalendarWidget QAbstractItemView:disabled { color: {disabledText}; }
QFrame[surface="divider"] { border: none; background: {divider}; min-height: 1px; max-height: 1px; }
*[surface="tile"] {
  background: {translucentWhite}; border: 1px solid {cardBorder}; border-radius: 16px;
}
*[surface="selectedTile"] {
  background: {primaryTint}; border: 1px solid {focusRing}; border-radius: 16px;
}
*[surface="accentBox"] { background: {primaryTint}; border-radius: 12px; }
*[surface="brandBadge"] {
  border-radius: 12px;
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 {primary}, stop:1 {brandBadgeEnd});
}

*[tone="navy"] { color: {navy}; }
*[tone="onNavyMuted"] { color: {onNavyMuted}; }
*[tone="gold"] { color: {gold}; }
*[tone="lightAccent"] { color: {lightAccent}; }
*[tone="amber"] { color: {amber}; }
*[tone="positive"] { color: {positive}; }
*[surface="band"] { background: {solidCard}; }
*[surface="topBar"] { background: {solidCard}; border-bottom: 1px solid {divider}; }
*[surface="lightHero"] {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 {solidCard}, stop:0.5 {pageBackground},
                              stop:1 {lightHeroEnd});
}
*[surface="paleBand"] { background: {paleBand}; }
*[surface="navyBand"] { background: {navy}; }
*[surface="footerBand"] { background: {navyDeep}; }
*[surface="eyebrow"] { background: {accentTint}; border-radius: 16px; }
*[surface="outlinedPill"] {
  background: {solidCard}; border: 1px solid {paleBorder}; border-radius: 17px;
}
*[surface="paleBox"] { background: {paleBand}; border: 1px solid {paleBorder}; border-radius: 14px; }
*[surface="outlinedCard"] {
  background: {solidCard}; border: 1px solid {paleBorder}; border-radius: 20px;
}
*[surface="iconTile"] { background: {accentTint}; border-radius: 12px; }
*[surface="navyCard"] { background: {navyCard}; border-radius: 20px; }
*[surface="darkPanel"] { background: {darkPanel}; border-radius: 28px; }
*[surface="darkInset"] { background: {darkInset}; border-radius: 18px; }
*[surface="softGradient"] {
  border: 1px solid {paleBorder}; border-radius: 28px;
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 {accentTint}, stop:1 {cream});
}
*[surface="panel"] { background: {panel}; border: 1px solid {glassBorder}; border-radius: 20px; }

QPushButton[variant="light"] { background: {solidCard}; color: {primaryText}; }
QPushButton[variant="light"]:hover { background: {accentTint}; }
QPushButton[variant="light"]:focus { border-color: {focusRing}; }
QPushButton[variant="outlinedOnHero"] {
  background: transparent; color: {onHero}; border: 1px solid {onHeroMuted};
}
QPushButton[variant="outlinedOnHero"]:hover { background: {heroTile}; }
QPushButton[variant="outlinedOnHero"]:focus { border: 2px solid {onHero}; padding: 11px 19px; }
QPushButton[variant="textOnDark"] {
  min-height: 18px; padding: 6px 12px; border-radius: 12px; background: transparent;
  color: {onNavyMuted};
}
QPushButton[variant="textOnDark"]:hover { background: {heroTile}; color: {onHero}; }
QPushButton[variant="textOnDark"]:focus { border-color: {onNavyMuted}; }
*[surface="warningBox"] {
  background: {warningContainer}; border: 1px solid {warningBorder}; border-radius: 14px;
}
)";

// Fills in the template in a single pass: the text between placeholders is copied, each
// placeholder is replaced, and inserted text is not searched again. The string is built anew on
// each call, while the table and the pattern are kept. A new colour in the template needs its
// constant in the colours header and an entry in the table below; dropDownArrow is handled apart.
QString styleSheet() {
    // Ties the names used in the template to the colour constants. The keys are plain strings,
    // compared with regard to case, so the compiler does not notice when a name is changed on one
    // side only; the assertion in the loop does. An entry that the template does not use has no
    // effect.
    static const QHash<QString, quint32> palette{
        {QStringLiteral("onSurface"), colors::onSurface},
        {QStringLiteral("fieldFill"), colors::fieldFill},
        {QStringLiteral("fieldFillMuted"), colors::fieldFillMuted},
        {QStringLiteral("fieldBorder"), colors::fieldBorder},
        {QStringLiteral("fieldBorderHover"), colors::fieldBorderHover},
        {QStringLiteral("primary"), colors::primary},
        {QStringLiteral("primaryHover"), colors::primaryHover},
        {QStringLiteral("primaryPressed"), colors::primaryPressed},
        {QStringLiteral("primaryBright"), colors::primaryBright},
        {QStringLiteral("primaryDisabled"), colors::primaryDisabled},
        {QStringLiteral("primaryTint"), colors::primaryTint},
        {QStringLiteral("primaryText"), colors::primaryText},
        {QStringLiteral("onPrimary"), colors::onPrimary},
        {QStringLiteral("secondaryText"), colors::secondaryText},
        {QStringLiteral("disabledText"), colors::disabledText},
        {QStringLiteral("hoverTint"), colors::hoverTint},
        {QStringLiteral("pressedTint"), colors::pressedTint},
        {QStringLiteral("focusRing"), colors::focusRing},
        {QStringLiteral("focusRingOnPrimary"), colors::focusRingOnPrimary},
        {QStringLiteral("divider"), colors::divider},
        {QStringLiteral("translucentWhite"), colors::translucentWhite},
        {QStringLiteral("card"), colors::card},
        {QStringLiteral("solidCard"), colors::solidCard},
        {QStringLiteral("cardBorder"), colors::cardBorder},
        {QStringLiteral("scrollHandle"), colors::scrollHandle},
        {QStringLiteral("scrollHandleHover"), colors::scrollHandleHover},
        {QStringLiteral("error"), colors::error},
        {QStringLiteral("errorContainer"), colors::errorContainer},
        {QStringLiteral("errorBorder"), colors::errorBorder},
        {QStringLiteral("success"), colors::success},
        {QStringLiteral("successContainer"), colors::successContainer},
        {QStringLiteral("successBorder"), colors::successBorder},
        {QStringLiteral("danger"), colors::danger},
        {QStringLiteral("warning"), colors::warning},
        {QStringLiteral("dangerContainer"), colors::dangerContainer},
        {QStringLiteral("dangerBadge"), colors::dangerBadge},
        {QStringLiteral("heroStart"), colors::heroStart},
        {QStringLiteral("heroEnd"), colors::heroEnd},
        {QStringLiteral("heroTile"), colors::heroTile},
        {QStringLiteral("onHero"), colors::onHero},
        {QStringLiteral("onHeroMuted"), colors::onHeroMuted},
        {QStringLiteral("darkTile"), colors::darkTile},
        {QStringLiteral("sidebar"), colors::sidebar},
        {QStringLiteral("modalPanel"), colors::modalPanel},
        {QStringLiteral("brandBadgeEnd"), colors::brandBadgeEnd},
        {QStringLiteral("onSnackBar"), colors::onSnackBar},
        {QStringLiteral("snackBarAction"), colors::snackBarAction},
        {QStringLiteral("navy"), colors::navy},
        {QStringLiteral("navyDeep"), colors::navyDeep},
        {QStringLiteral("navyCard"), colors::navyCard},
        {QStringLiteral("onNavyMuted"), colors::onNavyMuted},
        {QStringLiteral("gold"), colors::gold},
        {QStringLiteral("lightAccent"), colors::lightAccent},
        {QStringLiteral("amber"), colors::amber},
        {QStringLiteral("positive"), colors::positive},
        {QStringLiteral("accentTint"), colors::accentTint},
        {QStringLiteral("paleBand"), colors::paleBand},
        {QStringLiteral("paleBorder"), colors::paleBorder},
        {QStringLiteral("pageBackground"), colors::pageBackground},
        {QStringLiteral("lightHeroEnd"), colors::lightHeroEnd},
        {QStringLiteral("cream"), colors::cream},
        {QStringLiteral("darkPanel"), colors::darkPanel},
        {QStringLiteral("darkInset"), colors::darkInset},
        {QStringLiteral("panel"), colors::panel},
        {QStringLiteral("glassBorder"), colors::glassBorder},
        {QStringLiteral("warningContainer"), colors::warningContainer},
        {QStringLiteral("warningBorder"), colors::warningBorder},
    };
    // Matches letters directly between two braces and so leaves the braces of the rules alone: in
    // "QWidget { color: {onSurface}; }" the outer brace is followed by a space, and only
    // {onSurface} matches. Names must therefore consist of the letters A to Z in either case. One
    // with a digit or a hyphen would stay in the sheet as it stands. Group 1 holds the name
    // without its braces.
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z]+)\\}"));
    // Each byte becomes one character, so the template has to keep to plain ASCII; a character
    // stored in several bytes would come out as several.
    QString text = QString::fromLatin1(styleSheetTemplate);
    QString filled;
    // The position in text just behind the previous placeholder, or 0 before the first one.
    qsizetype last = 0;
    // text stays unchanged while filled grows, so the match positions hold even though a colour is
    // longer or shorter than its name. In "color: {navy};" the match runs from 7 to 13: "color: "
    // is copied, rgba(11,27,63,255) follows, last becomes 13, and the remaining ";" is added by
    // the next round or by the return.
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
        filled += text.mid(last, match.capturedStart() - last);
        // The one name that stands for a file path and not for a colour. It is tested first
        // because the table has no entry for it and the assertion below would fail. The template
        // puts it inside url(), so the bare path is enough.
        if (match.captured(1) == QLatin1String("dropDownArrow")) {
            filled += dropDownArrowFile();
        } else {
            // Looking up an iterator tells a missing name apart from a colour; value() would give
            // 0 for it, which is a valid, fully transparent black.
            const auto colour = palette.constFind(match.captured(1));
            // Stops a debug build at a template name that has no entry in the table. Where
            // assertions are compiled out, the next line tests again, because the end iterator
            // must not be dereferenced; the name is then replaced by nothing.
            Q_ASSERT_X(colour != palette.constEnd(), "styleSheet",
                       "a colour the theme does not name");
            filled += colour != palette.constEnd() ? css(*colour) : QString();
        }
        last = match.capturedEnd();
    }
    // Adds what follows the last placeholder. Without a single match last is still 0, and the
    // whole template comes back unchanged.
    return filled + text.mid(last);
}

} // namespace

// Serves both as the family of the application font and as the name under which the substitution
// is registered. Both have to use the same string, or the fallback would not apply to the theme's
// font.
QString AppTheme::fontFamily() {
    return QStringLiteral(".SF Pro Display");
}

// Only assembles the values and sets nothing on the application. It still needs a running
// QApplication, because the first style sheet draws the arrow's pixmap. The palette serves
// whatever is painted from palette roles and not by a rule of the sheet.
AppThemeData AppTheme::light() {
    AppThemeData theme;
    // A reference, so the calls below fill the palette inside theme and not a copy.
    QPalette& palette = theme.palette;
    // Without a colour group, setColor() sets the active, inactive and disabled colours alike. A
    // distinct disabled look therefore comes from the :disabled rules of the sheet.
    palette.setColor(QPalette::Window, colors::argb(colors::pageBackground));
    palette.setColor(QPalette::WindowText, colors::argb(colors::onSurface));
    // Base and AlternateBase are translucent: fieldFill has alpha 0xB8, 184 of 255 or about 72 %,
    // and surface has 0xD9, 217 of 255 or about 85 %. What lies behind them shows through.
    palette.setColor(QPalette::Base, colors::argb(colors::fieldFill));
    palette.setColor(QPalette::AlternateBase, colors::argb(colors::surface));
    palette.setColor(QPalette::Text, colors::argb(colors::onSurface));
    // Button and ButtonText belong together: the white text is readable because the button is
    // filled with the primary blue, so a change to one calls for a look at the other.
    palette.setColor(QPalette::Button, colors::argb(colors::primary));
    palette.setColor(QPalette::ButtonText, colors::argb(colors::onPrimary));
    palette.setColor(QPalette::Highlight, colors::argb(colors::primary));
    palette.setColor(QPalette::HighlightedText, colors::argb(colors::onPrimary));
    palette.setColor(QPalette::PlaceholderText, colors::argb(colors::secondaryText));
    // The same opaque white that the sheet's QToolTip rule takes from solidCard; the two have to
    // be changed together.
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, colors::argb(colors::onSurface));
    theme.font = QFont(fontFamily());
    // The size is given in points and so follows the logical resolution of the screen: at 96 dots
    // per inch, 10.5 points are 10.5 * 96 / 72 = 14 pixels. The F variant is needed for the half
    // point, as setPointSize() takes whole numbers.
    theme.font.setPointSizeF(10.5);
    // Filled from the same constants as the palette, which keeps both in step: onSurface is
    // WindowText above and the colour of the QWidget rule in the sheet.
    theme.styleSheet = styleSheet();
    return theme;
}

// Needs a constructed QApplication, as fonts, pixmaps and style all depend on it. The fonts come
// first, so that the family and its fallback are known before widgets resolve the new font. A
// further call sets equal values again without loading the fonts anew.
void AppTheme::apply(QApplication& application) {
    loadEmbeddedFonts();
    const AppThemeData theme = light();
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    // Setting the sheet makes Qt style the existing widgets again, so it follows the palette and
    // the font, which are then already in place. A widget whose variant, tone or surface property
    // changes after it was styled has to be polished again to pick up the other rule.
    application.setStyleSheet(theme.styleSheet);
}

} // namespace velmora::app
