#include "app/widgets/import_preview_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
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
    : QDialog(context ? context->window() : nullptr) {
    const QString title = QStringLiteral("Review %1 rows").arg(rows.size());
    setWindowTitle(title);
    setModal(true);

    m_panel = new QFrame(this);
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setAutoFillBackground(true);
    auto* panelLayout = new QVBoxLayout(m_panel);

    auto* heading = new QLabel(title, m_panel);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    panelLayout->addWidget(heading);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto* messageLabel = new QLabel(message, body);
    messageLabel->setWordWrap(true);
    messageLabel->setFixedWidth(contentWidth);
    bodyLayout->addWidget(messageLabel);
    bodyLayout->addSpacing(12);
    if (!rows.isEmpty())
        bodyLayout->addWidget(previewTable(rows, body));
    if (rows.size() > maxPreviewRows) {
        auto* note = new QLabel(
            QStringLiteral("The first 20 rows are shown. All validated rows will be imported."),
            body);
        note->setWordWrap(true);
        bodyLayout->addWidget(note);
    }
    bodyLayout->addStretch();

    auto* scroll = new QScrollArea(m_panel);
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(contentWidth + scroll->verticalScrollBar()->sizeHint().width());
    panelLayout->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_panel);
    auto* confirm = new QPushButton(QStringLiteral("Confirm import"), m_panel);
    confirm->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    panelLayout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);

    auto* outer = new QVBoxLayout(this);
    if (parentWidget()) {
        // Cover the owning window so that a click beside the panel lands on this dialog.
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        setGeometry(parentWidget()->geometry());
        outer->addStretch();
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(m_panel);
        row->addStretch();
        outer->addLayout(row);
        outer->addStretch();
    } else {
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(m_panel);
    }
}

void ImportPreviewDialog::mousePressEvent(QMouseEvent* event) {
    if (parentWidget() && !m_panel->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void ImportPreviewDialog::paintEvent(QPaintEvent* event) {
    if (parentWidget()) {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 96));
    }
    QDialog::paintEvent(event);
}

} // namespace velmora::app
