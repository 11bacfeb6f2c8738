#pragma once

#include <QLayout>
#include <QList>
#include <functional>

namespace velmora::app {

// Lays its items out left to right in equal columns, wrapping into rows; how many columns depends
// on the width it is given, not on the window. Each cell is (W - (n - 1) x spacing) / n wide. A
// row is as high as its cells' width divided by the ratio for n columns, or as its tallest item
// needs, whichever is more, so text is never cut off.
class ColumnGridLayout : public QLayout {
public:
    using Columns = std::function<int(int width)>;
    using Ratio = std::function<qreal(int columns)>; // width to height; 0 or none for no ratio

    ColumnGridLayout(Columns columns, int spacing, Ratio ratio = {}, QWidget* parent = nullptr);
    ~ColumnGridLayout() override;

    // Columns from minimum widths: the first threshold reached from the top gives its count.
    static Columns thresholds(std::initializer_list<std::pair<int, int>> minWidthToColumns,
                              int otherwise = 1);

    int columnsAt(int width) const;
    int columnCount() const { return columnsAt(contentsRect().width()); }

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    Columns m_columns;
    int m_spacing;
    Ratio m_ratio;
    QList<QLayoutItem*> m_items;
};

} // namespace velmora::app
