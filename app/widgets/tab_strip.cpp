#include "app/widgets/tab_strip.h"

#include <algorithm>

namespace velmora::app {

namespace {

// Beside the least padding of a tab in the theme, the room the design gives each tab.
constexpr int designedRoom = 20;

} // namespace

TabStrip::TabStrip(QWidget* parent)
    : QTabBar(parent) {
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
}

int TabStrip::leastWidth() const {
    int width = 0;
    for (int index = 0; index < count(); ++index) {
        if (isTabVisible(index))
            width += QTabBar::tabSizeHint(index).width();
    }
    return width;
}

int TabStrip::shownTabs() const {
    int shown = 0;
    for (int index = 0; index < count(); ++index)
        shown += isTabVisible(index) ? 1 : 0;
    return shown;
}

int TabStrip::roomBeside() const {
    const int shown = shownTabs();
    if (shown == 0)
        return designedRoom;
    return std::clamp((width() - leastWidth()) / shown, 0, designedRoom);
}

QSize TabStrip::tabSizeHint(int index) const {
    QSize hint = QTabBar::tabSizeHint(index);
    hint.rwidth() += roomBeside();
    return hint;
}

QSize TabStrip::sizeHint() const {
    QSize hint = QTabBar::sizeHint();
    hint.setWidth(leastWidth() + shownTabs() * designedRoom);
    return hint;
}

QSize TabStrip::minimumSizeHint() const {
    QSize least = QTabBar::minimumSizeHint();
    // With scroll buttons the row may be narrower than its tabs: it scrolls them as a last resort.
    if (!usesScrollButtons())
        least.setWidth(leastWidth());
    return least;
}

} // namespace velmora::app
