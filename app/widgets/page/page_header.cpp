/*
 * Holds the texts and the actions in one box layout and turns its direction when both fit side by
 * side. A resize, a layout request, an added action or a changed limit leads to arrange(), which
 * measures both parts and decides again. The title's visibility follows the page's window title
 * through an event filter.
 */
#include "app/widgets/page/page_header.h"

#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_title.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QResizeEvent>

namespace velmora::app {

namespace {

constexpr int kSpacing = 12;

} // namespace

PageHeader::PageHeader(QWidget* page)
    : m_page(page)
    , m_texts(new QWidget)
    , m_title(new PageTitle(page, theme::TextRole::PageTitle))
    , m_titleLine(new QHBoxLayout)
    , m_subtitle(theme::label(QString(), theme::TextRole::Body, theme::Tone::Secondary))
    , m_actions(new QWidget)
    , m_actionRow(new FlowLayout(m_actions, 8))
    , m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
    , m_besideFrom(breakpoint::compact) {
    auto* texts = new QVBoxLayout(m_texts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    m_titleLine->setSpacing(8);
    m_titleLine->addWidget(m_title, 1);
    texts->addLayout(m_titleLine);
    texts->addWidget(m_subtitle);
    // A page built without the router has no title; neither shows while it is empty.
    m_title->setVisible(!m_title->text().isEmpty());
    m_subtitle->hide();
    m_actions->hide();
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kSpacing);
    m_layout->addWidget(m_texts, 1);
    m_layout->addWidget(m_actions, 0);
    // Title changes are sent to the page, not to the header, so they have to be watched there.
    page->installEventFilter(this);
}

void PageHeader::setSubtitle(const QString& text) {
    m_subtitle->setText(text);
    m_subtitle->setVisible(!text.isEmpty());
}

void PageHeader::addAction(QWidget* action) {
    m_actionRow->addWidget(action);
    m_actions->show();
    arrange();
}

void PageHeader::addTitleTool(QWidget* tool) {
    m_titleLine->addWidget(tool, 0, Qt::AlignTop);
}

void PageHeader::addLeadingTool(QWidget* tool) {
    m_titleLine->insertWidget(0, tool, 0, Qt::AlignVCenter);
}

void PageHeader::setEmblem(QWidget* emblem) {
    // Deleting the old emblem also takes it out of the title's line. Null leaves the header
    // without one and removes the subtitle's indent.
    delete m_emblem;
    m_emblem = emblem;
    if (!emblem) {
        m_subtitle->setContentsMargins(0, 0, 0, 0);
        return;
    }
    m_titleLine->insertWidget(0, emblem, 0, Qt::AlignVCenter);
    // An emblem 40 wide and the line's spacing of 8 indent the subtitle by 48. The width is read
    // only here, so the emblem needs its final size before the call.
    m_subtitle->setContentsMargins(emblem->width() + m_titleLine->spacing(), 0, 0, 0);
}

void PageHeader::setActionsBesideFrom(std::optional<int> width) {
    m_besideFrom = width;
    arrange();
}

void PageHeader::setActionsFullWidthBelow(int width) {
    m_fullWidthBelow = width;
    arrange();
}

void PageHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// An action shown or hidden changes what fits beside the texts.
bool PageHeader::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest)
        arrange();
    return QWidget::event(event);
}

bool PageHeader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page && event->type() == QEvent::WindowTitleChange)
        m_title->setVisible(!m_page->windowTitle().isEmpty());
    return QWidget::eventFilter(watched, event);
}

// With a limit of 600 and a header 700 wide, texts of 300 and actions of 380 need 300 + 12 + 380 =
// 692 and stand side by side; actions of 400 need 712 and go under the texts. Hidden actions need
// no room, so then the limit alone decides.
void PageHeader::arrange() {
    const int oneLine = m_actionRow->sizeHint().width();
    const int textsWidth = m_texts->minimumSizeHint().width();
    const bool beside = m_besideFrom && width() >= *m_besideFrom &&
                        (m_actions->isHidden() || textsWidth + kSpacing + oneLine <= width());
    // Set before the early return, because the width can cross this limit while the actions stay
    // under the texts.
    m_actionRow->setOneALine(!beside && width() < m_fullWidthBelow);
    // Turning the layout posts a layout request that comes back here through event(); stopping
    // when nothing changed ends that circle.
    if (beside == m_beside)
        return;
    m_beside = beside;
    m_layout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setAlignment(m_actions, beside ? Qt::AlignTop : Qt::Alignment());
}

} // namespace velmora::app
