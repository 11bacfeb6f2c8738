#include "app/features/staff_hr/staff_hr_tab.h"

#include "app/features/staff_hr/staff_hr_parts.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/long_list.h"
#include "app/widgets/snack_bar.h"

#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora::app {

StaffHrTab::StaffHrTab(StaffHrState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_stack(new QStackedLayout(this))
    , m_content(new QWidget)
    , m_list(new KeptScrollArea(KeptScrollArea::Scrolls::WithPage)) {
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

    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(m_list, 1);
}

void StaffHrTab::setTopBar(QWidget* bar) {
    if (bar == m_topBar)
        return;
    delete m_topBar;
    m_topBar = bar;
    static_cast<QVBoxLayout*>(m_content->layout())->insertWidget(0, bar);
}

void StaffHrTab::showEntries(int count, std::function<QWidget*(int index)> entryAt,
                             const QString& empty) {
    if (!m_rows) {
        m_rows = new LongList;
        m_list->setContent(m_rows);
    }
    const bool wide = m_state.wide();
    m_rows->setBetween(wide ? 1 : 10, wide ? LongList::Between::Line : LongList::Between::Room);
    m_rows->setEmpty(staff_hr::emptyText(empty));
    m_rows->setRows(count, [entryAt = std::move(entryAt), wide](int index) {
        return staff_hr::entryFrame(entryAt(index), wide);
    });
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

void StaffHrTab::write(PageAction action, const QString& done) {
    runWrite(std::move(action), done);
}

QCoro::Task<void> StaffHrTab::runWrite(PageAction action, QString done) {
    SubmitFeedback feedback = snackBarFeedback(this);
    const bool written = co_await submit(this, std::move(feedback), std::move(action));
    if (written)
        this->written(done);
}

void StaffHrTab::written(const QString& done) {
    SnackBar::show(this, done);
    emit reloadRequested();
}

} // namespace velmora::app
