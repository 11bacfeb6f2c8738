#include "app/widgets/page/workspace_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/routing/session_return.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/focus_reveal.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/page/error_banner.h"
#include "app/widgets/page/loading_view.h"
#include "app/widgets/page/page_header.h"
#include "app/widgets/responsive.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/tab_order.h"

#include <QAbstractButton>
#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

constexpr int kMargin = 24;
constexpr int kTopMargin = 20;
constexpr int kSpacing = 14;

QToolButton* refreshButton() {
    auto* button = new QToolButton;
    button->setIcon(theme::icon(QStringLiteral("refresh"), theme::toneColour(theme::Tone::Accent)));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(QStringLiteral("Refresh (F5)"));
    button->setAccessibleName(QStringLiteral("Refresh"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The page's own layout: the column, or a page shown over it. It lets the page arrange itself for
// a new width before it lays anything out.
class WorkspacePage::Layers : public QStackedLayout {
public:
    explicit Layers(WorkspacePage* page)
        : QStackedLayout(page)
        , m_page(page) {}

    void setGeometry(const QRect& rect) override {
        m_page->beforeLayout(rect.width());
        QStackedLayout::setGeometry(rect);
    }

private:
    WorkspacePage* m_page;
};

WorkspacePage::WorkspacePage(QWidget* parent)
    : QWidget(parent)
    , m_header(new PageHeader(this))
    , m_banner(new ErrorBanner)
    , m_bodyWidget(new QWidget)
    , m_body(new QVBoxLayout(m_bodyWidget))
    , m_loadingView(loadingView())
    , m_scroll(new KeptScrollArea)
    , m_layers(new Layers(this)) {
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(kSpacing);

    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(kMargin, kTopMargin, kMargin, responsive::floatingButtonRoom);
    m_column->setSpacing(kSpacing);
    m_column->addWidget(m_header);
    m_column->addWidget(m_banner);
    m_column->addWidget(m_bodyWidget);
    m_column->addWidget(m_loadingView, 0);
    m_column->addStretch(1);
    m_loadingView->hide();

    m_scroll->setWidget(column);
    m_layers->addWidget(m_scroll);

    connect(m_banner, &ErrorBanner::retryClicked, this, [this] {
        if (m_reload)
            m_reload();
    });
}

bool WorkspacePage::arrangeFor(int /*width*/) {
    return false;
}

bool WorkspacePage::focusNextPrevChild(bool next) {
    // Qt hands the focus of a control it disables or hides on by the rule of Tab; no key was
    // pressed, and the page stays as it is while the focus waits for the control.
    QWidget* focus = window()->focusWidget();
    if (focus && isVisible() && isAncestorOf(focus) &&
        (!focus->isEnabled() || !focus->isVisible())) {
        keepFocusWaiting(focus, this);
        return true;
    }
    orderTabsByLayout(this);
    return QWidget::focusNextPrevChild(next);
}

void WorkspacePage::beforeLayout(int width) {
    if (width == m_arrangedWidth)
        return;
    m_arrangedWidth = width;
    if (!arrangeFor(width))
        return;
    // The layouts keep the sizes they measured until a posted request lets them measure again;
    // the scroll area would size the column by the old arrangement's minimum in the meantime.
    for (QWidget* section : m_scroll->widget()->findChildren<QWidget*>())
        section->updateGeometry();
}

void WorkspacePage::setSubtitle(const QString& text) {
    m_header->setSubtitle(text);
}

void WorkspacePage::addAction(QWidget* action) {
    m_header->addAction(action);
}

void WorkspacePage::setActionsBesideFrom(std::optional<int> width) {
    m_header->setActionsBesideFrom(width);
}

void WorkspacePage::setActionsFullWidthBelow(int width) {
    m_header->setActionsFullWidthBelow(width);
}

void WorkspacePage::showContent(QWidget* content) {
    m_scroll->keepPlace();
    while (QLayoutItem* item = m_body->takeAt(0)) {
        if (QWidget* widget = item->widget())
            retireLater(widget);
        delete item;
    }
    m_body->addWidget(content);
    // Shown now, not on the next turn of the event loop, so nothing reads or clicks a gap.
    content->show();
}

void WorkspacePage::setBusyLook(Busy busy) {
    m_busy = busy;
    setLoading(m_loading);
}

void WorkspacePage::setFailureLook(Failure failure, Wording wording) {
    m_failure = failure;
    m_wording = std::move(wording);
}

void WorkspacePage::setLoading(bool loading) {
    const bool changed = loading != m_loading;
    // A reload (after an action, F5, Retry) brings the user back where they had scrolled to, in
    // the column and in each list of the page, although the page was shorter while it loaded.
    if (changed && loading)
        KeptScrollArea::holdPlaces(this);
    m_loading = loading;
    const bool stand = loading && m_busy == Busy::Body;
    m_bodyWidget->setVisible(!stand);
    m_loadingView->setVisible(stand);
    // The loading view takes the room the body would, with its bar in the middle.
    m_column->setStretchFactor(m_loadingView, stand ? 1 : 0);
    m_column->setStretch(m_column->count() - 1, stand ? 0 : 1);
    if (m_refresh)
        m_refresh->setEnabled(!loading);
    if (changed)
        emit loadingChanged(loading);
    if (changed && !loading)
        KeptScrollArea::restorePlaces(this);
}

LatestRequest::Ticket WorkspacePage::startLoad() {
    LatestRequest::Ticket ticket = m_loads.next();
    setLoading(true);
    return ticket;
}

void WorkspacePage::endLoad(const LatestRequest::Ticket& ticket,
                            const std::optional<QString>& failure) {
    // Applying the reply may have started a newer load, which ends on its own.
    if (!ticket.isLatest())
        return;
    setLoading(false);
    if (!failure || m_failure != Failure::SnackBar)
        showError(failure.value_or(QString()));
    else
        SnackBar::show(this, *failure);
    // A read that failed for want of a session the server ended runs again once its account is
    // back: the page does not stay short of what it could not read meanwhile.
    static constexpr char readsWhenBack[] = "readsWhenBack";
    if (failure && m_reload && !property(readsWhenBack).toBool() &&
        SessionReturn::instance().awaited()) {
        setProperty(readsWhenBack, true);
        SessionReturn::instance().whenBack(this, [this] {
            setProperty(readsWhenBack, false);
            if (m_reload)
                m_reload();
        });
    }
}

void WorkspacePage::dropLoads() {
    m_loads.invalidate();
    setLoading(false);
}

void WorkspacePage::setReload(std::function<void()> reload, QAbstractButton* refresh) {
    m_reload = std::move(reload);
    if (!refresh) {
        refresh = refreshButton();
        m_header->addTitleTool(refresh);
    }
    m_refresh = refresh;
    m_refresh->setEnabled(!m_loading);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_reload(); });
    // Parented to the scroll area, it sleeps while a page of its own stands over this one.
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F5), m_scroll);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (!m_loading)
            m_reload();
    });
    m_banner->setRetryOffered(true);
}

void WorkspacePage::showError(const QString& sentence) {
    if (m_failure != Failure::InPage) {
        m_banner->setSentence(sentence);
        return;
    }
    if (sentence == m_pageError)
        return;
    m_pageError = sentence;
    emit errorChanged(sentence);
}

QString WorkspacePage::errorShown() const {
    if (m_failure == Failure::InPage)
        return m_pageError;
    return m_banner->isHidden() ? QString() : m_banner->sentence();
}

QString WorkspacePage::sentenceFor(const std::exception& error) const {
    return m_wording ? m_wording(error) : FriendlyError::message(error);
}

void WorkspacePage::showFailure(const std::exception& error) {
    const QString sentence = sentenceFor(error);
    if (m_failure == Failure::SnackBar)
        SnackBar::show(this, sentence);
    else
        showError(sentence);
}

SubmitFeedback WorkspacePage::feedback(std::function<void(bool busy)> setBusy) {
    const QPointer<WorkspacePage> self(this);
    SubmitFeedback shown{
        [setBusy = std::move(setBusy)](bool busy) {
            if (setBusy)
                setBusy(busy);
        },
        [self](const QString& message) {
            if (!self)
                return;
            if (self->m_failure != Failure::SnackBar)
                self->showError(message);
            else if (!message.isEmpty())
                SnackBar::show(self, message);
        },
    };
    if (m_wording)
        shown.wording = m_wording;
    return shown;
}

QCoro::Task<bool> WorkspacePage::submitAction(PageAction action,
                                              std::function<void(bool busy)> setBusy) {
    co_return co_await submit(this, feedback(std::move(setBusy)), std::move(action));
}

void WorkspacePage::showOver(QWidget* page) {
    m_layers->addWidget(page);
    m_layers->setCurrentWidget(page);
}

void WorkspacePage::closeOver(QWidget* page) {
    m_layers->removeWidget(page);
    m_layers->setCurrentWidget(m_scroll);
}

} // namespace velmora::app
