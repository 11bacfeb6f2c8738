/*
 * Keeps one top widget in a stacked layout, either a page or a shell around a page, and swaps it
 * when the router moves on. The QPointer members turn null when their widget is deleted elsewhere.
 */
#include "platform/router/router_view.h"

#include "platform/router/router.h"
#include "platform/router/shell_widget.h"

#include <QStackedLayout>

namespace velmora::router {

RouterView::RouterView(Router* router)
    : m_router(router)
    , m_layout(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("routerView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void RouterView::showPage(QWidget* page) {
    m_shell = nullptr;
    m_page = page;
    replaceTop(page);
}

// A null newShell requires a shell already in place, which showPage clears.
void RouterView::showInShell(QWidget* page, ShellWidget* newShell) {
    m_page = page;
    if (newShell) {
        m_shell = newShell;
        newShell->setPage(page);
        replaceTop(newShell);
    } else {
        m_shell->setPage(page);
    }
}

void RouterView::replaceTop(QWidget* top) {
    QWidget* previous = m_top;
    m_top = top;
    m_layout->addWidget(top);
    m_layout->setCurrentWidget(top);
    if (previous) {
        // Deleted later: the move may have started inside it (a button of the old page).
        m_layout->removeWidget(previous);
        previous->hide();
        // Detached at once, so a search of the view's children no longer finds the old page while
        // it awaits deletion.
        previous->setParent(nullptr);
        previous->deleteLater();
    }
}

} // namespace velmora::router
