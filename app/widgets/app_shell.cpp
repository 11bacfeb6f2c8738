#include "widgets/app_shell.h"

#include <QVBoxLayout>

namespace velmora::app {

AppShell::AppShell(QWidget* parent)
    : router::ShellWidget(parent)
    , m_pageArea(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("appShell"));
    m_pageArea->setContentsMargins(0, 0, 0, 0);
}

void AppShell::setPage(QWidget* page) {
    QWidget* previous = m_child;
    m_child = page;
    m_pageArea->addWidget(page);
    page->show();
    if (previous) {
        // Deleted later: the move may have started inside it (a button of the old page).
        m_pageArea->removeWidget(previous);
        previous->hide();
        previous->setParent(nullptr);
        previous->deleteLater();
    }
}

} // namespace velmora::app
