#pragma once

#include <QLayout>
#include <QList>

namespace velmora::app {

// Lays its items out left to right at their preferred sizes and wraps onto a new line when the
// next one does not fit, like words in a paragraph (a row of buttons on a narrow page).
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    // One item a line, each across the full width, instead of wrapping (a narrow page's buttons).
    void setOneALine(bool oneALine);
    // Each line centred in the width instead of starting at the left (a centred call to action).
    void setCentred(bool centred);
    // Each line ending at the right instead of starting at the left (a dialog's actions).
    void setTrailing(bool trailing);
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the visible items in rect (only measures when place is false); answers the height
    // they take.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
    bool m_oneALine = false;
    bool m_centred = false;
    bool m_trailing = false;
};

} // namespace velmora::app
