/*
 * Covers the host with a child widget, paints the scrim over it and keeps the panel at the left
 * edge. The constructor and replacePanel both send a panel through adopt and then place, and an
 * event filter on the host runs place again on each resize.
 */
#include "app/shell/app_shell_drawer.h"

#include "app/theme/app_colors.h"
#include "app/widgets/modal_overlay.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace velmora::app {

AppShellDrawer::AppShellDrawer(QWidget* host, QWidget* panel)
    : QWidget(host)
    , m_panel(panel) {
    setObjectName(QStringLiteral("shellDrawer"));
    setProperty(coversPageProperty, true);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    adopt(panel);
    host->installEventFilter(this);
    place();
    show();
    raise();
    setFocus();
}

void AppShellDrawer::adopt(QWidget* panel) {
    panel->setParent(this);
    panel->setAutoFillBackground(true);
    QPalette surface = panel->palette();
    surface.setColor(QPalette::Window, colors::argb(colors::sidebar));
    panel->setPalette(surface);
}

void AppShellDrawer::replacePanel(QWidget* panel) {
    QWidget* previous = m_panel;
    m_panel = panel;
    adopt(panel);
    place();
    panel->show();
    // Hidden at once because deletion waits for the event loop, which lets a handler of the old
    // panel finish if it led here.
    previous->hide();
    previous->deleteLater();
}

void AppShellDrawer::place() {
    setGeometry(parentWidget()->rect());
    // On a host narrower than 288 the panel takes the full width: at 240 it is 240 wide.
    m_panel->setGeometry(0, 0, qMin(panelWidth, width()), height());
}

bool AppShellDrawer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void AppShellDrawer::mousePressEvent(QMouseEvent* event) {
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void AppShellDrawer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void AppShellDrawer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colors::argb(colors::drawerScrim));
}

} // namespace velmora::app
