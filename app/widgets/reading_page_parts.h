#pragma once

#include <QLatin1StringView>
#include <QMargins>
#include <QString>

class QLabel;
class QScrollArea;
class QUrl;
class QWidget;

// Parts the long reading pages share (landing, manual, about): scrolling, a centred column,
// the light-blue icon tile, the label pill and selectable text.
namespace velmora::app::theme {
enum class Surface;
}

namespace velmora::app::page_parts {

// A fixed card of a reading page: an icon name, a title and a line of text, kept as UTF-8.
struct IconText {
    const char* icon;
    const char* title;
    const char* text;
};

// A UTF-8 literal of the page as text.
inline QString utf8(const char* text) {
    return QString::fromUtf8(text);
}
// widget drawn with the theme's surface behind it; answers widget.
QWidget* styled(QWidget* widget, theme::Surface surface);

// A scroll area without frame or background that scrolls content vertically.
QScrollArea* scrollArea(QWidget* content);
// content at most maxWidth wide, centred by stretches (so its wrapped texts get their height).
QWidget* centred(QWidget* content, int maxWidth, const QMargins& margins = {});
// The named icon in the accent colour on a light-blue rounded tile of box pixels.
QLabel* iconTile(const QString& iconName, int box, int iconSize = 22);
// A light-blue pill with an accent icon and a short bold accent label.
QWidget* eyebrow(const QString& iconName, const QString& text);
// Lets the pointer select (and copy) the text of every label under root, except a label that is a
// button's face: a press on it presses the button.
void makeTextSelectable(QWidget* root);
// Opens address in the browser or mail program; when that fails and from is still shown, tells
// the user failureText in a snack bar.
void openOrExplain(QWidget* from, const QUrl& address, const QString& failureText);
// Goes to a location through from's router (replacing the current one).
void goTo(const QWidget* from, QLatin1StringView path);

} // namespace velmora::app::page_parts
