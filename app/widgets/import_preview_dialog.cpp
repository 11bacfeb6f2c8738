#include "app/widgets/import_preview_dialog.h"

#include "app/theme/styles.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

constexpr int contentWidth = 600;

QTableWidget* previewTable(const QList<TabularRecord>& rows, QWidget* parent) {
    const QStringList columns = rows.first().keys();
    const qsizetype lines = std::min<qsizetype>(rows.size(), ImportPreviewDialog::maxPreviewRows);
    auto* table = new QTableWidget(int(lines), int(columns.size()), parent);
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int line = 0; line < lines; ++line) {
        const TabularRecord& record = rows.at(line);
        for (int column = 0; column < columns.size(); ++column)
            table->setItem(line, column, new QTableWidgetItem(record.value(columns.at(column))));
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // The table scrolls sideways only; the dialog body scrolls down.
    int height = table->horizontalHeader()->height() + 2 * table->frameWidth();
    for (int line = 0; line < lines; ++line)
        height += table->rowHeight(line);
    table->setFixedSize(contentWidth, height + table->horizontalScrollBar()->sizeHint().height());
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
    QLabel* messageLabel = theme::label(message);
    messageLabel->setFixedWidth(contentWidth);
    bodyLayout->addWidget(messageLabel);
    bodyLayout->addSpacing(12);
    if (!rows.isEmpty())
        bodyLayout->addWidget(previewTable(rows, body));
    if (rows.size() > maxPreviewRows)
        bodyLayout->addWidget(theme::label(
            QStringLiteral("The first 20 rows are shown. All validated rows will be imported."),
            theme::TextRole::BodySmall, theme::Tone::Secondary));
    bodyLayout->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(contentWidth + scroll->verticalScrollBar()->sizeHint().width());
    setContent(scroll);
    setPanelMaxWidth(contentWidth + 96);
    addSafeAnswer();
    addAction(QStringLiteral("Confirm import"), true);
}

} // namespace velmora::app
