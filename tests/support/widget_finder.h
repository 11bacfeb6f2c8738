#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QColor;
class QMargins;
class QPoint;
class QScrollArea;
class QWidget;

namespace velmora::test {

// The text a user reads on a widget, as it is drawn: a button's text (an "&" marks a shortcut and
// is not drawn, "&&" draws one "&"), a label's text, a line edit's contents or placeholder, a
// group box's title, a drop-down's chosen entry. Empty for widgets without text.
QString visibleText(const QWidget* widget);

// Visible descendants of root (root included) whose text equals text.
QList<QWidget*> findWidgetsByText(QWidget* root, const QString& text);
QWidget* findWidgetByText(QWidget* root, const QString& text);

// Where a user clicks widget: its middle, but a check box or radio button that a layout stretched
// only reacts on its indicator and label, so it is clicked on its indicator.
QPoint clickPoint(QWidget* widget);

// Clicks widget with the mouse where a user would (a check box or radio button on its indicator),
// once its layout has given it a size: a widget that has just been shown may not be laid out yet,
// and a click on it would miss.
void clickWidget(QWidget* widget);

// Clicks the visible widget showing text with the mouse, as a user would. False when none shows it.
bool clickText(QWidget* root, const QString& text);

// True when any visible widget under root shows text (substring match).
bool showsText(QWidget* root, const QString& text);

// The visible widgets under panel that reach into its margins at the left or right (nearer its
// edge than margins leave), each named by its class and its text or tool tip. Parts of a view
// that scrolls sideways itself are not counted.
QStringList inSideMargins(QWidget* panel, const QMargins& margins);

// The scroll areas under root that show a horizontal scroll bar (their content is wider than they
// are), each named by the first text drawn in them. A grid of several columns (a table, such as
// classes against subjects) may scroll sideways and is not counted.
QStringList sidewaysScrollBars(QWidget* root);

// The visible check boxes under panel whose text is drawn past right (in panel's coordinates),
// each named by its text: a label that does not wrap runs on in one line as far as its box
// reaches, and whatever of it lies past the panel's edge is cut off.
QStringList checkBoxTextsPast(QWidget* panel, int right);

// True when widget is drawn whole where the window shows it: visible, and inside every widget
// that holds it, so neither scrolled out of a view nor cut by the window's edge.
bool drawnInView(const QWidget* widget);

// True when a widget under root that shows text (substring match) is drawn whole in view.
bool showsTextInView(QWidget* root, const QString& text);

// True when the widget findWidgetByText finds for text is shown and drawn whole in the visible
// part of scroll: where a reloaded page stands.
bool lineInView(QScrollArea* scroll, QWidget* root, const QString& text);

// Scrolls as a user looking for a row does: each scroll area under root, around it or root itself
// that scrolls down is taken to its top and down a part of a screen at a time until a widget
// showing text (substring match) is drawn whole in view. A long list builds only the rows near
// what is in sight, so a row further down is found only this way. False when no area brings it.
bool scrollUntilInView(QWidget* root, const QString& text);

// The contrast of two colours as WCAG measures it, from 1 (none) to 21.
double contrastRatio(const QColor& a, const QColor& b);

// Every non-empty text drawn under root, in reading order (top to bottom, then left to right).
QStringList drawnTexts(QWidget* root);

// The visible wrapping labels under root given less height than their text needs at their width
// (cut off at the bottom), each named by its text.
QStringList textsCutShort(QWidget* root);

// The visible widgets under root that reach past root's right edge as the window shows it (cut
// off, where nothing scrolls sideways), each named by its class and its text or tool tip. Parts
// of a view that scrolls sideways itself are not counted.
QStringList cutAtRightEdge(QWidget* root);

// The visible texts under root that are drawn smaller than they need: a label, check box, radio
// button, button or tab whose part in sight is narrower or lower than its text takes at its width
// (a wrapped text its height for that width), cut by its own size or by a widget holding it; each
// named by its class and text. What a view scrolls out of sight is not cut, nor a text field's
// contents, nor a label of the kit that shortens a long text on purpose and shows it whole in a
// tooltip.
QStringList textsDrawnShort(QWidget* root);

// The views under root whose content reaches below what they show with no scroll bar to bring it
// up: the last rows lie under a sideways scroll bar or past the view's bottom. Text fields are not
// counted.
QStringList rowsOutOfReach(QWidget* root);

// The views under root that scroll themselves (a scroll bar of their own shows) but are not in
// view whole: shown in part where they stand now (a list whose scroll bar runs below the window),
// taller than the view they scroll in, or cut at the bottom by a widget holding them (a table
// whose sideways scroll bar lies below what the dialog shows while its last column is cut). Their
// scroll bar and their last rows or columns are then not all in sight together. A box of the kit
// that the page brings into view whole as the user reaches into it counts only when it cannot be
// in view whole. Text fields are not counted.
QStringList viewsCutShort(QWidget* root);

// The dialogs shown as windows of their own (a file or print dialog) that reach past window,
// each named by its class and title: on a narrow window their buttons stand off the screen.
QStringList windowsPast(const QWidget* window);

} // namespace velmora::test
