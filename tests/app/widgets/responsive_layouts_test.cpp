// The grid, the rows and the wrapping line that rearrange themselves by the width they are given,
// at the exact widths where they change.
#include "app/widgets/adaptive_row.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/responsive_row.h"
#include "tests/support/layout_settles.h"

#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace velmora::app;

TEST(ColumnGridLayout, ColumnsAndCellWidthsFollowTheGivenWidth) {
    struct Case {
        int width;
        int columns;
        // Fractions are dropped: 979 gives (979 - 12) / 2 = 483.5, so 483, and 980 gives (980 -
        // 24) / 3 = 318.67, so 318. The pairs 619/620 and 979/980 lie on either side of each
        // threshold.
        int cellWidth; // (W - (n - 1) x 12) / n
    } const cases[] = {{619, 1, 619}, {620, 2, 304}, {979, 2, 483}, {980, 3, 318}, {1400, 3, 458}};
    for (const Case& c : cases) {
        QWidget holder;
        // Three columns from 980, two from 620 and one below that, with gaps of 12. The callback
        // gives the ratio of width to height, here 2.
        auto* grid = new ColumnGridLayout(ColumnGridLayout::thresholds({{980, 3}, {620, 2}}), 12,
                                          [](int) { return 2.0; });
        holder.setLayout(grid);
        QList<QLabel*> cells;
        // Six cells fill two rows even at three columns, so cells[c.columns] exists and is the
        // first cell of the second row.
        for (int i = 0; i < 6; ++i) {
            cells.append(new QLabel(QStringLiteral("cell")));
            grid->addWidget(cells.last());
        }
        // The holder gets exactly the height the grid asks for at this width, so no spare height
        // can stretch the cells.
        holder.resize(c.width, grid->heightForWidth(c.width));
        holder.show();
        ASSERT_TRUE(velmora::test::layoutSettles(&holder)) << c.width;
        EXPECT_EQ(grid->columnCount(), c.columns) << c.width;
        EXPECT_EQ(cells[0]->width(), c.cellWidth) << c.width;
        EXPECT_EQ(cells[0]->height(), qRound(c.cellWidth / 2.0))
            << c.width; // the ratio sets the height
        // Cards keep their order, left to right, then wrap.
        if (c.columns > 1) {
            EXPECT_EQ(cells[1]->x(), c.cellWidth + 12) << c.width;
            EXPECT_EQ(cells[c.columns]->y(), cells[0]->height() + 12) << c.width;
        }
    }
}

TEST(ResponsiveRow, SideBySideFromTheThresholdStackedBelowIt) {
    for (const auto& [width, sideBySide] : {std::pair{619, false}, std::pair{620, true}}) {
        ResponsiveRow row(620, 22);
        auto* first = new QLabel(QStringLiteral("icon"));
        auto* second = new QLabel(QStringLiteral("lines"));
        row.addPart(first);
        row.addPart(second);
        QList<bool> told;
        // told.last() below needs an entry, so the row has to report its arrangement at both
        // widths, stacked as well as side by side. Only the latest report counts.
        row.onArrangementChanged([&told](bool value) { told.append(value); });
        row.resize(width, 200);
        row.show();
        ASSERT_TRUE(velmora::test::layoutSettles(&row)) << width;
        EXPECT_EQ(row.isSideBySide(), sideBySide) << width;
        EXPECT_EQ(told.last(), sideBySide) << width;
        if (sideBySide)
            EXPECT_GT(second->x(), first->x()) << width;
        else
            EXPECT_GT(second->y(), first->y()) << width;
    }
}

namespace {

// A part at least width wide.
QWidget* block(int width, int height) {
    auto* widget = new QLabel;
    widget->setFixedHeight(height);
    widget->setMinimumWidth(width);
    return widget;
}

// Three blocks of 100, 60 and 40 pixels, 8 apart: 216 on one line.
QWidget* wrappingLine(QList<QWidget*>& blocks) {
    // The caller owns the holder returned, and the blocks go with it. The list only lets a test
    // reach them in order.
    auto* holder = new QWidget;
    auto* flow = new FlowLayout(holder, 8);
    for (const int width : {100, 60, 40}) {
        blocks.append(block(width, 30));
        flow->addWidget(blocks.last());
    }
    return holder;
}

} // namespace

TEST(FlowLayout, AskedForWidthHoldsEveryItemOnOneLine) {
    QList<QWidget*> blocks;
    std::unique_ptr<QWidget> holder(wrappingLine(blocks));
    EXPECT_EQ(holder->sizeHint(), QSize(216, 30));
    // 100 + 8 + 60 + 8 + 40 = 216 just fits. At 215 the first two still take 168, the last one
    // wraps, and two lines of 30 with a gap of 8 make 68.
    EXPECT_EQ(holder->layout()->heightForWidth(216), 30);
    EXPECT_EQ(holder->layout()->heightForWidth(215), 68) << "one pixel less wraps the last item";
    EXPECT_EQ(holder->minimumSizeHint().width(), 100) << "as narrow as its widest item";
}

TEST(FlowLayout, CentredLinesShareTheirSpareWidthOnBothSides) {
    QList<QWidget*> blocks;
    std::unique_ptr<QWidget> holder(wrappingLine(blocks));
    static_cast<FlowLayout*>(holder->layout())->setCentred(true);
    const struct {
        int width;
        QList<int> lefts; // of the 100, 60 and 40 pixel blocks
    } cases[] = {{300, {42, 150, 218}}, {216, {0, 108, 176}}, {150, {25, 21, 89}}};
    // At 300 the spare 84 puts 42 on the left, so the blocks start at 42, 150 and 218. At 150 the
    // first block stands alone with 25 on each side; the other two take 108 together and start at
    // 21 and 89. Each line is centred by its own spare width.
    for (const auto& c : cases) {
        // Setting the geometry on the layout places the items at once, so the holder need not be
        // shown.
        holder->layout()->setGeometry(QRect(0, 0, c.width, 100));
        QList<int> lefts;
        for (QWidget* item : blocks)
            lefts.append(item->x());
        EXPECT_EQ(lefts, c.lefts) << c.width;
    }
}

// A wrapping line stacked under a title on a narrow page keeps every item inside the row, and the
// row asks for no more width than its widest part.
TEST(AdaptiveRow, StacksWhenThePartsDoNotFitAndShowsEveryWrappedItem) {
    QList<QWidget*> blocks;
    QWidget* line = wrappingLine(blocks);
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    // Without margins the row is as wide as the page, so the widths below can be compared with its
    // threshold of 300 directly.
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new AdaptiveRow({block(120, 40), line}, 300);
    column->addWidget(row);
    column->addStretch(1);
    // The widest single part decides: the block of 120 against the line, which can shrink to its
    // widest item of 100.
    EXPECT_EQ(row->minimumSizeHint().width(), 120);
    // Two widths on each side of the threshold. At 330 the line gets at most 210 beside the block,
    // less than its 216, so it has to wrap there too; at 130 the 100 pixel block stands alone
    // above the other two.
    for (const int width : {400, 330, 180, 130}) {
        page.resize(width, 400);
        page.show();
        ASSERT_TRUE(velmora::test::layoutSettles(&page)) << width;
        EXPECT_EQ(row->isSideBySide(), width >= 300) << width;
        for (QWidget* item : blocks) {
            // The blocks sit inside the line's holder, so their positions are mapped to the row
            // before they are compared with its rectangle.
            const QRect drawn(item->mapTo(row, QPoint(0, 0)), item->size());
            EXPECT_TRUE(row->rect().contains(drawn)) << width;
        }
    }
}
