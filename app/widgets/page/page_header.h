#pragma once

#include <QWidget>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;

namespace velmora::app {

class FlowLayout;

// The head of a workspace page: its title (the page's window title, which the router sets from
// the route table), an optional subtitle under it, and a row of actions. The actions stand at
// the right of the texts from the width the page gives when they fit there on one line, and
// under the texts otherwise, where they wrap onto more lines as the width asks.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    explicit PageHeader(QWidget* page);

    void setSubtitle(const QString& text);
    QLabel* subtitle() const { return m_subtitle; }
    // Adds an action at the end of the row.
    void addAction(QWidget* action);
    // A small control at the right end of the title's line (the Refresh icon).
    void addTitleTool(QWidget* tool);
    // A small control before the title (the Back arrow of a page shown over another).
    void addLeadingTool(QWidget* tool);
    // A picture before the title (a logo), in place of the one before, with the subtitle set in
    // under the title beside it; the header owns it.
    void setEmblem(QWidget* emblem);
    // From this width the actions may stand beside the texts; none keeps them under the texts.
    void setActionsBesideFrom(std::optional<int> width);
    // Below this width the actions under the texts stand one under the other, each across the
    // full width, instead of wrapping.
    void setActionsFullWidthBelow(int width);
    bool actionsBeside() const { return m_beside; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();

    QWidget* m_page;
    QWidget* m_texts;
    QWidget* m_emblem = nullptr;
    QLabel* m_title;
    QHBoxLayout* m_titleLine;
    QLabel* m_subtitle;
    QWidget* m_actions;
    FlowLayout* m_actionRow;
    QBoxLayout* m_layout;
    std::optional<int> m_besideFrom;
    int m_fullWidthBelow = 0;
    bool m_beside = false;
};

} // namespace velmora::app
