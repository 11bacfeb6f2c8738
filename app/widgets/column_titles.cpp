/*
 * Keeps a strip of column titles lined up with a grid of rows that is laid out elsewhere. The
 * strip watches the rows widget and, after each resize or layout request, reads the grid's column
 * positions and moves its titles and dividing line to match. The grid in turn is given minimum
 * column widths from the titles.
 */
#include "app/widgets/column_titles.h"

#include "app/theme/styles.h"
#include "app/widgets/kept_scroll_area.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QPointer>
#include <algorithm>

namespace velmora::app {

namespace {

// The room above the titles and between them and their line, and under the line before the rows.
constexpr int above = 4;
constexpr int beforeLine = 6;
constexpr int afterLine = 8;

// The strip of titles, laid over the rows' columns each time the rows are laid out.
class TitleStrip : public QWidget {
public:
    TitleStrip(QWidget* rows, QGridLayout* grid, const QList<QWidget*>& titles)
        : m_rows(rows)
        , m_grid(grid)
        , m_titles(titles)
        , m_line(new QFrame(this)) {
        theme::setSurface(m_line, theme::Surface::Divider);
        for (int column = 0; column < titles.size(); ++column) {
            // setParent() hides a widget, so each title has to be shown again.
            titles[column]->setParent(this);
            titles[column]->show();
            m_height = std::max(m_height, titles[column]->sizeHint().height());
            // Widens a column to its title if needed, but keeps a larger minimum already set.
            grid->setColumnMinimumWidth(column, std::max(grid->columnMinimumWidth(column),
                                                         titles[column]->sizeHint().width()));
        }
        rows->installEventFilter(this);
        place();
    }

    QSize sizeHint() const override {
        // Titles 18 high make a strip of 4 + 18 + 6 + 1 + 8 = 37.
        return {m_rows ? m_rows->width() : 0, above + m_height + beforeLine + 1 + afterLine};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_rows &&
            (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            QMetaObject::invokeMethod(
                this, [this] { place(); }, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, event);
    }

private:
    void place() {
        if (!m_rows)
            return;
        // Runs any pending layout, so the cells read below are current.
        m_grid->activate();
        const int width = m_rows->width();
        resize(std::max(width, this->width()), sizeHint().height());
        for (int column = 0; column < m_titles.size(); ++column) {
            // Row 0 stands for its whole column, as only x and width are used. The rectangle is
            // invalid for a column the grid lacks, and that title stays where it was.
            const QRect cell = m_grid->cellRect(0, column);
            if (cell.isValid())
                m_titles[column]->setGeometry(cell.x(), above, cell.width(), m_height);
        }
        m_line->setGeometry(0, above + m_height + beforeLine, width, 1);
        updateGeometry();
    }

    QPointer<QWidget> m_rows;
    // A plain pointer, which place() touches only after finding m_rows alive.
    QGridLayout* m_grid;
    QList<QWidget*> m_titles;
    QFrame* m_line;
    int m_height = 0;
};

} // namespace

void showColumnTitles(KeptScrollArea* area, QWidget* rows, QGridLayout* grid,
                      const QList<QWidget*>& titles) {
    area->setTitleStrip(new TitleStrip(rows, grid, titles));
}

} // namespace velmora::app
