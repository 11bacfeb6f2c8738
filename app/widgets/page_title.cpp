/*
 * A label that mirrors its page's window title: it takes the text at construction, then an event
 * filter on the page copies the new title at each change.
 */
#include "app/widgets/page_title.h"

#include <QEvent>

namespace velmora::app {

PageTitle::PageTitle(QWidget* page, theme::TextRole role)
    : QLabel(page->windowTitle())
    , m_page(page) {
    setObjectName(QStringLiteral("pageTitle"));
    setWordWrap(true);
    theme::setTextRole(this, role);
    page->installEventFilter(this);
}

bool PageTitle::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page && event->type() == QEvent::WindowTitleChange)
        setText(m_page->windowTitle());
    return QLabel::eventFilter(watched, event);
}

} // namespace velmora::app
