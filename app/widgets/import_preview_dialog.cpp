#include "app/widgets/import_preview_dialog.h"

#include "app/theme/styles.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

constexpr int contentWidth = 600;
// The table keeps at least this many lines in view however short the window.
constexpr int leastLinesShown = 3;

// The rows in a table that asks for room for all its lines and columns and takes what the dialog
// has: where that is less, it scrolls down and sideways itself, so that its scroll bars stand in
// view beside the lines and the columns they move.
QTableWidget* previewTable(const QList<TabularRecord>& rows) {
    const QStringList columns = rows.first().keys();
    const qsizetype lines = std::min<qsizetype>(rows.size(), ImportPreviewDialog::maxPreviewRows);
    auto* table = new QTableWidget(int(lines), int(columns.size()));
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (int line = 0; line < lines; ++line) {
        const TabularRecord& record = rows.at(line);
        for (int column = 0; column < columns.size(); ++column)
            table->setItem(line, column, new QTableWidgetItem(record.value(columns.at(column))));
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    int least = table->horizontalHeader()->height() + 2 * table->frameWidth();
    for (int line = 0; line < std::min<qsizetype>(lines, leastLinesShown); ++line)
        least += table->rowHeight(line);
    table->setMinimumHeight(least);
    return table;
}

} // namespace

ImportPreviewDialog::ImportPreviewDialog(QWidget* context, const QList<TabularRecord>& rows,
                                         const QString& message)
    : DialogBase(context, QStringLiteral("Review %1 rows").arg(rows.size())) {
    setWindowTitle(QStringLiteral("Review %1 rows").arg(rows.size()));
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(theme::label(message));
    bodyLayout->addSpacing(12);
    if (!rows.isEmpty())
        bodyLayout->addWidget(previewTable(rows), 1);
    if (rows.size() > maxPreviewRows) {
        bodyLayout->addSpacing(8);
        bodyLayout->addWidget(theme::label(
            QStringLiteral("The first 20 rows are shown. All validated rows will be imported."),
            theme::TextRole::BodySmall, theme::Tone::Secondary));
    }
    body->setMinimumWidth(contentWidth);
    setContent(body);
    const QMargins margins = panelLayout()->contentsMargins();
    setPanelMaxWidth(contentWidth + margins.left() + margins.right());
    // Importing stores: Return confirms it, as "Confirm import" does.
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addAction(QStringLiteral("Confirm import"), true);
}

} // namespace velmora::app
