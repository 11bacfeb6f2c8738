#pragma once

#include <QTabBar>

namespace velmora::app {

// A row of tabs that keeps every tab's text whole: each tab has the room beside its text the
// design gives it while the row is wide enough, and the tabs give that room up evenly where it is
// not, before any of them scrolls out of sight or is cut.
class TabStrip : public QTabBar {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QSize tabSizeHint(int index) const override;

private:
    int shownTabs() const;
    // What the tabs take with the least room beside their texts the theme gives them.
    int leastWidth() const;
    // The room added to each tab at the present width.
    int roomBeside() const;
};

} // namespace velmora::app
