#pragma once

#include "app/theme/styles.h"

#include <QLabel>

namespace velmora::app {

// The heading of a page: it shows the page's window title, which the router sets from the route
// table when it builds the page, and follows it when it changes.
class PageTitle : public QLabel {
    Q_OBJECT
public:
    PageTitle(QWidget* page, theme::TextRole role);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_page;
};

} // namespace velmora::app
