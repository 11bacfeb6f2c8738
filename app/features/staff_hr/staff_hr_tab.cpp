#include "app/features/staff_hr/staff_hr_tab.h"

#include "app/features/staff_hr/staff_hr_parts.h"
#include "app/widgets/box_in_page.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/long_list.h"
#include "app/widgets/snack_bar.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

StaffHrTab::StaffHrTab(StaffHrState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_stack(new QStackedLayout(this))
    , m_content(new QWidget)
    , m_list(new KeptScrollArea(KeptScrollArea::Scrolls::Down)) {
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
        // In a column of its own, whose layout takes the list's height as its rows are measured,
        // so the area scrolls to the last of them as soon as they are built.
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_rows);
        layout->addStretch(1);
        m_list->setContent(column);
    }
    const bool wide = m_state.wide();
    m_rows->setBetween(wide ? 1 : 10, wide ? LongList::Between::Line : LongList::Between::Room);
    m_rows->setEmpty(staff_hr::emptyText(empty));
    m_rows->setRows(count, [entryAt = std::move(entryAt), wide](int index) {
        return staff_hr::entryFrame(entryAt(index), wide);
    });
}

void StaffHrTab::bringEntryIntoView(int index) {
    if (!m_rows || index < 0 || index >= m_rows->count())
        return;
    // The list builds the rows near what is in sight: it is scrolled a screen at a time towards
    // the entry until the entry is built, then to the entry itself.
    QScrollBar* bar = m_list->verticalScrollBar();
    for (int tries = 0; tries < m_rows->count() && !m_rows->rowWidget(index); ++tries) {
        int lastBuilt = -1;
        for (int row = m_rows->count() - 1; row >= 0 && lastBuilt < 0; --row) {
            if (m_rows->rowWidget(row))
                lastBuilt = row;
        }
        const int before = bar->value();
        const int step = std::max(1, m_list->viewport()->height());
        bar->setValue(lastBuilt < index ? before + step : before - step);
        if (bar->value() == before)
            break;
    }
    QWidget* entry = m_rows->rowWidget(index);
    if (!entry)
        return;
    // In the list, where the page shows it: the page stays where the user has it.
    bringRowIntoSight(m_list, entry);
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
