#include "app/features/staff_hr/staff_hr_tab.h"

#include "app/widgets/snack_bar.h"

#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora::app {

StaffHrTab::StaffHrTab(StaffHrState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_stack(new QStackedLayout(this))
    , m_content(new QWidget) {
    auto* busy = new QWidget;
    auto* busyLayout = new QVBoxLayout(busy);
    auto* progress = new QProgressBar;
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(180);
    progress->setAccessibleName(QStringLiteral("Loading"));
    busyLayout->addWidget(progress, 0, Qt::AlignCenter);
    m_stack->addWidget(busy);
    m_stack->addWidget(m_content);
}

void StaffHrTab::refresh() {
    m_stale = true;
    if (!isVisible())
        return;
    m_stale = false;
    if (m_state.loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    draw();
    m_stack->setCurrentIndex(1);
}

void StaffHrTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale)
        refresh();
}

QScrollArea* StaffHrTab::listArea() {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

QCoro::Task<void> StaffHrTab::write(PageAction action, QString done) {
    if (!co_await submit(this, snackBarFeedback(this), std::move(action)))
        co_return;
    SnackBar::show(this, done);
    emit reloadRequested();
}

} // namespace velmora::app
