// The grid and the row that rearrange themselves by the width they are given, at the exact
// widths where they change.
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/responsive_row.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace velmora::app;

TEST(ColumnGridLayout, ColumnsAndCellWidthsFollowTheGivenWidth) {
    struct Case {
        int width;
        int columns;
        int cellWidth; // (W - (n - 1) x 12) / n
    } const cases[] = {{619, 1, 619}, {620, 2, 304}, {979, 2, 483}, {980, 3, 318}, {1400, 3, 458}};
    for (const Case& c : cases) {
        QWidget holder;
        auto* grid = new ColumnGridLayout(ColumnGridLayout::thresholds({{980, 3}, {620, 2}}), 12,
                                          [](int) { return 2.0; });
        holder.setLayout(grid);
        QList<QLabel*> cells;
        for (int i = 0; i < 6; ++i) {
            cells.append(new QLabel(QStringLiteral("cell")));
            grid->addWidget(cells.last());
        }
        holder.resize(c.width, grid->heightForWidth(c.width));
        holder.show();
        QApplication::processEvents();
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
        row.onArrangementChanged([&told](bool value) { told.append(value); });
        row.resize(width, 200);
        row.show();
        QApplication::processEvents();
        EXPECT_EQ(row.isSideBySide(), sideBySide) << width;
        EXPECT_EQ(told.last(), sideBySide) << width;
        if (sideBySide)
            EXPECT_GT(second->x(), first->x()) << width;
        else
            EXPECT_GT(second->y(), first->y()) << width;
    }
}
